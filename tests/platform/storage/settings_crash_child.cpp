// Helper process for the crash test: writes generations of settings and tells
// the parent on fd 3 which generation it is about to flush ("B g") and which
// one has been flushed ("A g"), until it is killed. "S g" says the store is
// open and holds generation g.
//
//   settings_crash_child <db> generations
//   settings_crash_child <db> unflushed    flushes generation 1, then sets
//       generation 2 without flushing, checks it reads back, says "R" and waits.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/storage/Settings.h"
#include "settings_crash_shape.h"

namespace {

void Tell(const std::string& line) {
    std::string text = line + "\n";
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(3, p, left);
        if (n <= 0) _exit(3);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    plexo::storage::SetLogSink([](std::string_view line) { Tell("L " + std::string(line)); });
    plexo::storage::Settings settings(argv[1]);
    std::int64_t gen = settings.GetInt64("gen", 0);
    Tell("S " + std::to_string(gen));
    if (std::strcmp(argv[2], "unflushed") == 0) {
        plexo::storage::testing::WriteGeneration(settings, 1);
        if (!settings.Flush()) return 4;
        Tell("A 1");
        plexo::storage::testing::WriteGeneration(settings, 2);
        if (plexo::storage::testing::CheckGeneration(settings) != 2) return 5;
        Tell("R");
        for (;;) pause();
    }
    for (;;) {
        ++gen;
        plexo::storage::testing::WriteGeneration(settings, gen);
        Tell("B " + std::to_string(gen));
        Tell((settings.Flush() ? "A " : "F ") + std::to_string(gen));
    }
}
