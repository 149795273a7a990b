#include "app/core/App.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/audio/AudioDevice.h"
#include "app/core/FrameSource.h"
#include "app/demo/DemoScene.h"
#include "app/engine/EngineSource.h"
#include "app/render/ColourMarks.h"
#include "app/render/FontFiles.h"
#include "app/render/PngWriter.h"
#include "app/render/Renderer.h"
#include "app/window/SdlWindow.h"

namespace plexo::app {
namespace {

class DemoSource : public FrameSource {
public:
    explicit DemoSource(DemoSettings s) : settings_(s) {}
    void Frame(const std::vector<AppEvent>& events, float dt, int width, int height, FrameDraw* out) override {
        for (const auto& e : events) {
            if (e.type == AppEventType::PointerDown) settings_.popup = !settings_.popup;
            if (e.type == AppEventType::Back) settings_.popup = false;
        }
        time_ += dt;
        BuildDemoFrame(settings_, width, height, time_, out);
    }

private:
    DemoSettings settings_;
    float time_ = 0;
};

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Where each rope's middle shows on screen, with its colour: what a check of
// the picture should find there.
std::string RopesJson(const BoardDraw& b, int w, int h) {
    std::string s = "[";
    if (b.visible) {
        const glm::mat4 vp = b.proj * b.view;
        for (const RopeDraw& r : b.ropes) {
            if (r.points.empty()) continue;
            glm::vec4 c = vp * glm::vec4(r.points[r.points.size() / 2], 1);
            if (c.w <= 0) continue;
            float x = (c.x / c.w * 0.5f + 0.5f) * float(w), y = (0.5f - c.y / c.w * 0.5f) * float(h);
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s[%.1f,%.1f,%.3f,%.3f,%.3f]", s.size() > 1 ? "," : "", x, y, r.color.r,
                          r.color.g, r.color.b);
            s += buf;
        }
    }
    return s + "]";
}

// The colour-blind marks on pin heads: where each shows on screen, which mark
// and its ink, so a check finds the ink at the centre of the marks that cover it.
std::string PinMarksJson(const BoardDraw& b, int w, int h) {
    std::string s = "[";
    if (b.visible) {
        const glm::mat4 vp = b.proj * b.view;
        for (const PinDraw& p : b.pins) {
            if (p.mark < 0 || p.locked) continue;
            glm::vec4 c = vp * (p.world * glm::vec4(0, kColourMarkPinTop, 0, 1));
            if (c.w <= 0) continue;
            float x = (c.x / c.w * 0.5f + 0.5f) * float(w), y = (0.5f - c.y / c.w * 0.5f) * float(h);
            const glm::vec4 ink = ColourMarkInk(p.color);
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s[%.1f,%.1f,%d,%d,%.3f,%.3f,%.3f]", s.size() > 1 ? "," : "", x, y, p.mark,
                          ColourMarkInkedAtCentre(p.mark) ? 1 : 0, ink.x, ink.y, ink.z);
            s += buf;
        }
    }
    return s + "]";
}

// The dialog cards on screen, in window pixels: where a popup should show.
std::string CardsJson(const UiDraw& ui, int w) {
    const float s = ui.canvasW > 0 ? float(w) / ui.canvasW : 1.0f;
    std::string out = "[";
    for (const UiItem& it : ui.items) {
        if (!it.card || it.color.a < 0.5f) continue;
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s[%.1f,%.1f,%.1f,%.1f,%.3f,%.3f,%.3f]", out.size() > 1 ? "," : "", it.x * s,
                      it.y * s, it.w * s, it.h * s, it.color.r, it.color.g, it.color.b);
        out += buf;
    }
    return out + "]";
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') out += '\\', out += ch;
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else out += ch;
    }
    return out + "\"";
}

// The labels on screen, in window pixels, with their colour, font size and
// text: a check of the picture looks for the text's ink where the window put it.
std::string LabelsJson(const UiDraw& ui, int w) {
    const float s = ui.canvasW > 0 ? float(w) / ui.canvasW : 1.0f;
    std::string out = "[";
    for (const UiItem& it : ui.items) {
        if (it.kind != UiKind::Text || it.color.a < 0.5f) continue;
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s[%.1f,%.1f,%.1f,%.1f,%.3f,%.3f,%.3f,%.1f,", out.size() > 1 ? "," : "",
                      it.x * s, it.y * s, it.w * s, it.h * s, it.color.r, it.color.g, it.color.b, it.fontSize * s);
        out += buf + JsonString(it.text) + "]";
    }
    return out + "]";
}

// Filled images (bars), in window pixels, with how much of each is filled and
// its colour: a check finds the bar's colour up to there and not beyond.
std::string FillsJson(const UiDraw& ui, int w) {
    const float s = ui.canvasW > 0 ? float(w) / ui.canvasW : 1.0f;
    std::string out = "[";
    for (const UiItem& it : ui.items) {
        if (it.fill != FillMethod::Horizontal || it.color.a < 0.5f) continue;
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s[%.1f,%.1f,%.1f,%.1f,%.4f,%.3f,%.3f,%.3f]", out.size() > 1 ? "," : "",
                      it.x * s, it.y * s, it.w * s, it.h * s, it.fillAmount, it.color.r, it.color.g, it.color.b);
        out += buf;
    }
    return out + "]";
}

// Pieces of the look a check of the picture looks for by name (the map's
// markers and path, the pills, the bottom bar…), in window pixels.
std::string MarksJson(const UiDraw& ui, int w) {
    const float s = ui.canvasW > 0 ? float(w) / ui.canvasW : 1.0f;
    std::string out = "[";
    for (const UiItem& it : ui.items) {
        if (it.tag.empty() || it.color.a < 0.05f) continue;
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s[%.1f,%.1f,%.1f,%.1f,%.3f,%.3f,%.3f,", out.size() > 1 ? "," : "", it.x * s,
                      it.y * s, it.w * s, it.h * s, it.color.r, it.color.g, it.color.b);
        out += buf + JsonString(it.tag) + "]";
    }
    return out + "]";
}

bool SavePicture(const Renderer& r, const std::string& path, const FrameDraw& frame, const std::string& gameJson) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    r.ReadPixels(&rgba, &w, &h);
    if (FILE* f = std::fopen((path + ".json").c_str(), "w")) {
        // The overlay (ads, the consent dialog) is drawn last: its cards and
        // labels come after the game's, newest last.
        auto both = [](const std::string& a, const std::string& b) {
            if (a == "[]") return b;
            if (b == "[]") return a;
            return a.substr(0, a.size() - 1) + "," + b.substr(1);
        };
        std::fprintf(f, "{\"width\":%d,\"height\":%d,\"ropes\":%s,\"pinMarks\":%s,\"cards\":%s,\"labels\":%s,\"fills\":%s,\"marks\":%s,\"game\":%s}\n", w, h,
                     RopesJson(frame.board, w, h).c_str(), PinMarksJson(frame.board, w, h).c_str(),
                     both(CardsJson(frame.ui, w), CardsJson(frame.overlay, w)).c_str(),
                     both(LabelsJson(frame.ui, w), LabelsJson(frame.overlay, w)).c_str(), FillsJson(frame.ui, w).c_str(),
                     MarksJson(frame.ui, w).c_str(), gameJson.c_str());
        std::fclose(f);
    }
    std::string error;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!WritePng(path, rgba.data(), w, h, &error)) {
        std::fprintf(stderr, "plexo-vora: screenshot failed: %s\n", error.c_str());
        return false;
    }
    std::printf("screenshot %s %dx%d\n", path.c_str(), w, h);
    std::fflush(stdout);
    return true;
}

bool IsSoftwareRenderer(const std::string& description) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (description.find(name) != std::string::npos) return true;
    return false;
}

std::vector<std::string> AssetFontDirs(const Options& o) {
    std::vector<std::string> dirs;
    if (!o.assetsDir.empty()) dirs.push_back(o.assetsDir + "/fonts");
    dirs.push_back(std::string(PLEXO_INSTALL_DATADIR) + "/fonts");
    dirs.push_back(std::string(PLEXO_SOURCE_ASSETS) + "/fonts");
    return dirs;
}

// --bench-drag: the measured frames hold the first pin and circle it about
// where it stood (a slot's width across, once a second), so the pin, its
// ropes and what they push move as under a player's finger.
void AddBenchDrag(const BoardDraw& b, int frame, int width, int height, glm::vec2* from, std::vector<AppEvent>& out) {
    if (b.pins.empty()) return;
    auto onScreen = [&](glm::vec3 world) {
        glm::vec4 c = b.proj * b.view * glm::vec4(world, 1);
        if (std::fabs(c.w) < 1e-6f) return glm::vec2(-1, -1);
        return glm::vec2((c.x / c.w * 0.5f + 0.5f) * float(width), (0.5f - c.y / c.w * 0.5f) * float(height));
    };
    const glm::vec3 head = glm::vec3(b.pins[0].world * glm::vec4(0, 0.7f, 0, 1));
    if (frame == 0) {
        *from = onScreen(head);
        out.push_back({AppEventType::PointerDown, from->x, from->y});
        return;
    }
    const float radius = 0.5f * glm::length(onScreen(head + glm::vec3(1, 0, 0)) - onScreen(head));
    const float a = float(frame) * 2 * 3.14159265f / 60.0f;
    glm::vec2 at = *from + radius * glm::vec2(std::cos(a) - 1, std::sin(a));
    out.push_back({AppEventType::PointerMove, at.x, at.y});
}

}  // namespace

int RunApp(const Options& o) {
    FontPaths fonts;
    std::string error;
    if (!FindFonts(AssetFontDirs(o), &fonts, &error)) {
        std::fprintf(stderr, "plexo-vora: %s\n", error.c_str());
        return 1;
    }
    SdlWindow window;
    WindowSettings ws;
    ws.width = o.width;
    ws.height = o.height;
    ws.fullscreen = o.fullscreen;
    ws.vsync = o.vsync && o.bench == 0;
    ws.samples = o.msaa;
    if (!window.Init(ws, &error)) {
        std::fprintf(stderr, "plexo-vora: %s\n", error.c_str());
        return 1;
    }
    Renderer renderer;
    if (!renderer.Init(fonts, &error)) {
        std::fprintf(stderr, "plexo-vora: renderer: %s\n", error.c_str());
        renderer.Shutdown();
        window.Shutdown();
        SDL_Quit();
        return 1;
    }
    std::fprintf(stderr, "plexo-vora: OpenGL %s\n", renderer.Description().c_str());
    // A software renderer (no GPU, a virtual machine) pays for every sample
    // on the CPU: without multisampling the default window keeps 60 frames a
    // second there. --msaa N keeps what it asks for.
    if (!o.msaaGiven && ws.samples > 0 && IsSoftwareRenderer(renderer.Description())) {
        renderer.Shutdown();
        ws.samples = 0;
        if (!window.Reopen(ws, &error) || !renderer.Init(fonts, &error)) {
            std::fprintf(stderr, "plexo-vora: %s\n", error.c_str());
            renderer.Shutdown();
            window.Shutdown();
            SDL_Quit();
            return 1;
        }
        std::fprintf(stderr, "plexo-vora: a software renderer: multisampling off (--msaa 4 turns it on)\n");
    }
    AudioDevice audio;
    std::string why;
    if (!audio.Init(o.mute, &why)) std::fprintf(stderr, "plexo-vora: %s; playing without sound\n", why.c_str());

    auto finish = [&](int code) {
        audio.Shutdown();
        renderer.Shutdown();
        window.Shutdown();
        SDL_Quit();
        return code;
    };

    // A script with plexo-sim's runner: the sim drives the frames and the
    // window draws each one.
    if (!o.script.empty() && !o.demo && HasSimRunner() && EngineGameLinked()) {
        FrameDraw frame;
        std::vector<AppEvent> events;
        int w = 1, h = 1;
        window.DrawableSize(&w, &h);
        auto present = [&](const std::string& shot) {
            events.clear();
            window.PollEvents(events);
            int cw = 1, ch = 1;
            window.DrawableSize(&cw, &ch);
            // What the window hears reaches the game as in the interactive
            // loop (it shows on the next frame), so a script can check the
            // window's own event path.
            for (const AppEvent& e : events) {
                if (e.type == AppEventType::Quit) {
                    // The script drives the game; closing the window saves as a
                    // player's close does, then stops the run.
                    FeedEngineEvent(e, ch);
                    std::fprintf(stderr, "plexo-vora: window closed; the script stops here\n");
                    std::fflush(stdout);
                    std::_Exit(130);
                }
                if (e.type == AppEventType::Paused) audio.SetPaused(true);
                if (e.type == AppEventType::Resumed) audio.SetPaused(false);
                FeedEngineEvent(e, ch);
            }
            window.StartTextInput(EngineWantsText());
            HookEngineSounds(&audio);  // a script in the window is heard as the game is
            ReadEngineFrame(cw, ch, &frame);
            if (!shot.empty()) {
                // The picture shows what the ads' timeline says, however fast
                // the decoder was.
                SettleEngineMedia();
                ReadEngineFrame(cw, ch, &frame);
            }
            renderer.NewFrame(cw, ch);
            renderer.Render(frame);
            bool ok = shot.empty() || SavePicture(renderer, shot, frame, DescribeEngineJson());
            window.Swap();
            return ok;
        };
        int rc = RunSimScriptInWindow(o, w, h, present, &error);
        HookEngineSounds(nullptr);
        if (rc == 2 && !error.empty()) std::fprintf(stderr, "plexo-vora: %s\n", error.c_str());
        if (!o.screenshot.empty() && !present(o.screenshot)) rc = rc ? rc : 1;
        ShutdownEngineGame();
        return finish(rc);
    }

    if (!o.script.empty() && !o.demo) {
        std::fprintf(stderr, "plexo-vora: %s\n",
                     EngineGameLinked() ? "--script needs plexo-sim's runner, which this build does not carry"
                                        : "this build has no game scene linked in (run with --demo to see the "
                                          "renderer's test board)");
        return finish(1);
    }

    std::unique_ptr<FrameSource> source;
    // --bench with --play measures a real level: the game runs as usual and
    // the count starts once its board has been up for a second.
    const bool benchLevel = o.bench > 0 && o.playLevel > 0 && !o.demo;
    if (o.demo || (o.bench > 0 && !benchLevel)) {
        DemoSettings ds;
        if (o.bench > 0) {
            // The worst board: the largest map and a rope per pair of rows.
            ds.mapId = 5;
            ds.ropes = 24;
        }
        source = std::make_unique<DemoSource>(ds);
    } else {
        source = MakeEngineSource(o, &audio, &error);
        if (!source) {
            std::fprintf(stderr, "plexo-vora: %s\n", error.c_str());
            renderer.Shutdown();
            window.Shutdown();
            SDL_Quit();
            return 1;
        }
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto framePeriod = std::chrono::microseconds(16667);
    std::vector<AppEvent> events;
    FrameDraw frame;
    bool running = true;
    int frameCount = 0;
    double benchThread = 0, benchStartProcess = ProcessCpuSeconds();
    auto benchStart = Clock::now();
    int exitCode = 0;
    constexpr int kBenchWarmup = 60;
    int warmup = benchLevel ? kBenchWarmup : 0;
    glm::vec2 dragFrom{-1, -1};
    while (running) {
        auto frameStart = Clock::now();
        double threadStart = ThreadCpuSeconds();
        events.clear();
        window.PollEvents(events);
        for (const auto& e : events) {
            if (e.type == AppEventType::Quit) running = false;
            if (e.type == AppEventType::Paused) audio.SetPaused(true);
            if (e.type == AppEventType::Resumed) audio.SetPaused(false);
        }
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        // Scripted and counted runs step a fixed 1/60 s, as plexo-sim does, so
        // what they show does not depend on how busy the machine is.
        if (!o.script.empty() || o.frames > 0 || benchLevel) dt = 1.0f / 60.0f;
        int w = 1, h = 1;
        window.DrawableSize(&w, &h);
        if (benchLevel && o.benchDrag && warmup == 0) AddBenchDrag(frame.board, frameCount, w, h, &dragFrom, events);
        source->Frame(events, dt, w, h, &frame);
        window.StartTextInput(source->WantsText());
        renderer.NewFrame(w, h);
        renderer.Render(frame);
        if (benchLevel && warmup > 0) {
            // The loading screen, home and the scene change are not the level.
            warmup = frame.board.visible ? warmup - 1 : kBenchWarmup;
            if (warmup == 0) {
                window.Swap();
                benchThread = 0;
                benchStartProcess = ProcessCpuSeconds();
                benchStart = Clock::now();
                continue;
            }
        } else {
            ++frameCount;
        }
        std::string shot = source->TakeScreenshotRequest();
        if (!shot.empty() && !SavePicture(renderer, shot, frame, source->DescribeJson())) exitCode = 1;
        bool last_frame = !running || source->Finished() || (o.frames > 0 && frameCount >= o.frames) ||
                          (o.bench > 0 && frameCount >= o.bench);
        if (last_frame && !o.screenshot.empty() && !SavePicture(renderer, o.screenshot, frame, source->DescribeJson())) exitCode = 1;
        window.Swap();
        benchThread += ThreadCpuSeconds() - threadStart;
        if (last_frame) break;
        // With vsync the swap has already waited; without it (or where the
        // driver only claims it, as under Xvfb) hold the frame to 60 per second.
        if (o.bench == 0) {
            auto spent = Clock::now() - frameStart;
            if (spent < framePeriod) std::this_thread::sleep_for(framePeriod - spent);
        }
    }
    if (o.bench > 0 && frameCount > 0) {
        double wall = std::chrono::duration<double>(Clock::now() - benchStart).count();
        double process = ProcessCpuSeconds() - benchStartProcess;
        int w = 1, h = 1;
        window.DrawableSize(&w, &h);
        std::printf("frame-cost %dx%d frames=%d main-thread-cpu-ms=%.3f process-cpu-ms=%.3f wall-ms=%.3f fps=%.1f triangles=%zu\n",
                    w, h, frameCount, benchThread * 1000.0 / frameCount, process * 1000.0 / frameCount,
                    wall * 1000.0 / frameCount, frameCount / wall, renderer.LastTriangles());
        std::printf("renderer %s\n", renderer.Description().c_str());
    }
    if (source->Finished() && source->ExitCode() != 0) exitCode = source->ExitCode();
    source.reset();
    ShutdownEngineGame();
    audio.Shutdown();
    renderer.Shutdown();
    window.Shutdown();
    SDL_Quit();
    return exitCode;
}

}  // namespace plexo::app
