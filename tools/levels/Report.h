#pragma once
// The report: a CSV row per level and the pictures (difficulty curve, contact
// sheets of the boards seen from above).
#include <string>
#include <vector>

#include "Pipeline.h"

namespace plexo::levels {

// Writes report.csv, curve.png and sheet-*.png into reportDir. Returns a
// summary text (solution lengths, verification times).
std::string WriteReport(const std::vector<LevelInfo>& infos, const std::string& levelsDir,
                        const std::string& reportDir, std::uint64_t seed);

// Every figure of the content's goal per range and variant, with PASS or
// FAIL, into goal.txt; failures counts the figures short of it.
std::string WriteGoalReport(const std::vector<LevelInfo>& infos, const std::string& levelsDir,
                            const std::string& reportDir, int& failures);

// The board seen from above, ropes drawn from their stored points.
void DrawThumbnail(class Image& img, int x0, int y0, int size, const std::string& levelPath);

}  // namespace plexo::levels
