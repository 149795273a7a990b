#include "app/ads/AdMedia.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace plexo::app {
namespace {

using Clock = std::chrono::steady_clock;

void* GetGlProc(void*, const char* name) { return SDL_GL_GetProcAddress(name); }

std::string GetString(mpv_handle* mpv, const char* name) {
    char* s = mpv_get_property_string(mpv, name);
    if (!s) return {};
    std::string out = s;
    mpv_free(s);
    return out;
}

std::optional<double> GetDouble(mpv_handle* mpv, const char* name) {
    double v = 0;
    if (mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &v) < 0) return std::nullopt;
    return v;
}

int64_t GetInt(mpv_handle* mpv, const char* name) {
    int64_t v = 0;
    if (mpv_get_property(mpv, name, MPV_FORMAT_INT64, &v) < 0) return 0;
    return v;
}

}  // namespace

struct AdMedia::Impl {
    Options options;
    std::string path;
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    bool software = false;  // mpv draws into memory (asked for, or our context refused)
    bool loaded = false;
    bool seeking = false;
    bool playing = false;
    bool hasFrame = false;
    bool frameAtSeek = false;  // the picture shown is the one the last seek asked for
    std::optional<std::string> failure;
    std::string lastError;  // mpv's newest error line
    int width = 0, height = 0;
    GLuint fbo = 0, texture = 0;
    bool textureTopRowFirst = false;
    std::vector<uint8_t> swBuffer;  // mpv's target, rows of `stride` bytes, 64-byte aligned
    size_t stride = 0;
    std::vector<uint8_t> pixels;
    double lastSeconds = -1;
    Clock::time_point openedAt;
    int seeks = 0;

    uint8_t* SwTarget() {
        auto p = reinterpret_cast<uintptr_t>(swBuffer.data());
        return swBuffer.data() + ((64 - (p % 64)) % 64);
    }

    void Fail(std::string why) {
        if (!failure) failure = std::move(why);
    }

    void Events() {
        while (mpv) {
            mpv_event* ev = mpv_wait_event(mpv, 0);
            if (!ev || ev->event_id == MPV_EVENT_NONE) break;
            Handle(*ev);
        }
    }

    void Handle(const mpv_event& ev) {
        switch (ev.event_id) {
            case MPV_EVENT_LOG_MESSAGE: {
                const auto* m = static_cast<const mpv_event_log_message*>(ev.data);
                if (m && m->text) {
                    lastError = m->text;
                    while (!lastError.empty() && (lastError.back() == '\n' || lastError.back() == ' ')) lastError.pop_back();
                }
                break;
            }
            case MPV_EVENT_FILE_LOADED:
                loaded = true;
                if (GetString(mpv, "vid") == "no") Fail("the ad's media has no picture");
                break;
            case MPV_EVENT_VIDEO_RECONFIG: Resize(int(GetInt(mpv, "dwidth")), int(GetInt(mpv, "dheight"))); break;
            case MPV_EVENT_PLAYBACK_RESTART: seeking = false; break;
            case MPV_EVENT_END_FILE: {
                const auto* e = static_cast<const mpv_event_end_file*>(ev.data);
                if (e && e->reason == MPV_END_FILE_REASON_ERROR) {
                    std::string why = std::string("the ad's media cannot be played (") + mpv_error_string(e->error) + ")";
                    if (!lastError.empty()) why += ": " + lastError.substr(0, 200);
                    Fail(why);
                } else if (!hasFrame) {
                    Fail("the ad's media ended before it showed a picture");
                }
                break;
            }
            default: break;
        }
    }

    void Resize(int w, int h) {
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
            if (w != 0 || h != 0) Fail("the ad's picture has an unusable size");
            return;
        }
        if (w == width && h == height) return;
        width = w;
        height = h;
        stride = (size_t(w) * 4 + 63) / 64 * 64;
        if (software) {
            swBuffer.assign(stride * size_t(h) + 64, 0);
            pixels.assign(size_t(w) * size_t(h) * 4, 0);
        }
        if (options.target == Target::OpenGl) {
            if (!texture) glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            if (!software) {
                if (!fbo) glGenFramebuffers(1, &fbo);
                glBindFramebuffer(GL_FRAMEBUFFER, fbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
                if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                    Fail("the ad's picture cannot be drawn (no framebuffer)");
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
        }
        hasFrame = false;
    }

    // Draws the queued picture, if any. True when one was drawn.
    bool Draw() {
        if (!render || width == 0 || failure) return false;
        const uint64_t flags = mpv_render_context_update(render);
        if (!(flags & MPV_RENDER_UPDATE_FRAME)) return false;
        if (!software) {
            mpv_opengl_fbo target{int(fbo), width, height, 0};
            int flip = 0;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                         {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (mpv_render_context_render(render, params) < 0) return false;
            // mpv leaves the defaults but not our target: the window's own
            // framebuffer is drawn next. Unflipped, mpv puts the picture's
            // top row in the texture's first row, as an upload would.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            textureTopRowFirst = true;
        } else {
            int size[2] = {width, height};
            char format[] = "rgb0";
            size_t s = stride;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &s},
                                         {MPV_RENDER_PARAM_SW_POINTER, SwTarget()},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (mpv_render_context_render(render, params) < 0) return false;
            const uint8_t* src = SwTarget();
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = src + size_t(y) * stride;
                uint8_t* out = pixels.data() + size_t(y) * size_t(width) * 4;
                for (int x = 0; x < width; ++x) {
                    out[x * 4 + 0] = row[x * 4 + 0];
                    out[x * 4 + 1] = row[x * 4 + 1];
                    out[x * 4 + 2] = row[x * 4 + 2];
                    out[x * 4 + 3] = 255;
                }
            }
            if (options.target == Target::OpenGl && texture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                glBindTexture(GL_TEXTURE_2D, 0);
                textureTopRowFirst = true;
            }
        }
        hasFrame = true;
        if (!seeking) frameAtSeek = true;
        return true;
    }

    void SetPaused(bool pause) {
        if (!mpv) return;
        int flag = pause ? 1 : 0;
        mpv_set_property(mpv, "pause", MPV_FORMAT_FLAG, &flag);
        playing = !pause;
    }

    // Where the timeline's time falls in the file: a file shorter than the ad
    // holds its last picture.
    double Target(double seconds) const {
        double t = std::max(0.0, seconds);
        if (auto d = GetDouble(mpv, "duration"); d && *d > 0.1) t = std::min(t, *d - 0.05);
        return t;
    }

    void Seek(double seconds) {
        char target[64];
        std::snprintf(target, sizeof target, "%.3f", Target(seconds));
        const char* cmd[] = {"seek", target, "absolute+exact", nullptr};
        if (mpv_command(mpv, cmd) >= 0) {
            seeking = true;
            frameAtSeek = false;
            ++seeks;
        }
    }

    void ReleaseDecoder() {
        if (render) mpv_render_context_free(render);
        render = nullptr;
        if (mpv) mpv_terminate_destroy(mpv);
        mpv = nullptr;
    }
};

AdMedia::AdMedia() : impl_(std::make_unique<Impl>()) {}
AdMedia::~AdMedia() { Close(); }

bool AdMedia::Open(const std::string& path, const Options& options, std::string* why) {
    Close();
    Impl& d = *impl_;
    d = Impl{};
    d.options = options;
    d.path = path;
    d.openedAt = Clock::now();
    // libmpv parses numbers itself and refuses to start under a locale whose
    // decimal point is not '.'.
    std::setlocale(LC_NUMERIC, "C");
    d.mpv = mpv_create();
    if (!d.mpv) {
        *why = "libmpv could not start";
        return false;
    }
    auto opt = [&](const char* k, const std::string& v) { mpv_set_option_string(d.mpv, k, v.c_str()); };
    opt("vo", "libmpv");
    // The picture only: the sound goes through our mixer (AdSound).
    opt("audio", "no");
    opt("ao", "null");
    opt("hwdec", "no");
    opt("gpu-hwdec-interop", "no");
    opt("terminal", "no");
    opt("config", "no");
    opt("load-scripts", "no");
    opt("ytdl", "no");
    opt("osc", "no");
    opt("input-default-bindings", "no");
    opt("input-vo-keyboard", "no");
    opt("sub-auto", "no");
    opt("audio-file-auto", "no");
    opt("audio-display", "no");
    opt("video-timing-offset", "0");
    // The timeline, not the file, says when the ad ends: hold the last picture.
    opt("keep-open", "always");
    opt("idle", "yes");
    opt("pause", "yes");
    if (options.image) opt("image-display-duration", "inf");
    if (mpv_initialize(d.mpv) < 0) {
        d.ReleaseDecoder();
        *why = "libmpv could not start";
        return false;
    }
    mpv_request_log_messages(d.mpv, "error");

    char apiGl[] = MPV_RENDER_API_TYPE_OPENGL, apiSw[] = MPV_RENDER_API_TYPE_SW;
    if (options.target == Target::OpenGl) {
        mpv_opengl_init_params gl{GetGlProc, nullptr};
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiGl},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&d.render, d.mpv, params) < 0) d.render = nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!d.render) {
        // Into memory: asked for, or mpv would not draw with our context (the
        // picture is then uploaded into a texture each time it changes).
        d.software = true;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiSw}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&d.render, d.mpv, params) < 0) {
            d.ReleaseDecoder();
            *why = "libmpv could not draw the ad's picture";
            return false;
        }
    }
    // mpv reads a name such as "lavfi://..." or "http://..." as a protocol;
    // an absolute path (it starts with '/') is always the file itself.
    std::error_code ec;
    const std::string file = std::filesystem::absolute(path, ec).string();
    const char* cmd[] = {"loadfile", file.c_str(), nullptr};
    if (ec || file.empty() || file[0] != '/' || mpv_command(d.mpv, cmd) < 0) d.Fail("the ad's media cannot be opened");
    // An empty file gives mpv nothing to say no to: it would only wait.
    else if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0)
        d.Fail("the ad's media is an empty file");
    return true;
}

void AdMedia::Close() {
    Impl& d = *impl_;
    d.ReleaseDecoder();
    if (d.fbo) glDeleteFramebuffers(1, &d.fbo);
    if (d.texture) glDeleteTextures(1, &d.texture);
    d.fbo = d.texture = 0;
    d.path.clear();
    d.hasFrame = false;
}

bool AdMedia::IsOpen() const { return !impl_->path.empty(); }
const std::string& AdMedia::Path() const { return impl_->path; }

void AdMedia::Sync(double seconds) {
    Impl& d = *impl_;
    if (!d.mpv) return;
    d.Events();
    if (d.failure) return;
    if (!d.hasFrame) {
        double waited = std::chrono::duration<double>(Clock::now() - d.openedAt).count();
        if (waited > d.options.firstFrameTimeout)
            d.Fail("the ad's media gave no picture within " + std::to_string(int(d.options.firstFrameTimeout)) + " s");
    }
    if (d.options.image || !d.loaded) return;
    // Play while the timeline moves (the ad's time is game time), hold when
    // it stops; seek when the picture has strayed.
    const bool moving = d.lastSeconds >= 0 && seconds > d.lastSeconds + 1e-6;
    d.lastSeconds = seconds;
    if (d.seeking) {
        if (d.playing != moving) d.SetPaused(!moving);
        return;
    }
    auto pos = GetDouble(d.mpv, "time-pos");
    const double target = d.Target(seconds);
    if (pos && (*pos < target - d.options.driftTolerance || *pos > target + 2 * d.options.driftTolerance)) {
        d.Seek(seconds);
        if (d.playing != moving) d.SetPaused(!moving);
        return;
    }
    // Ahead of a timeline that runs slower than the clock (a busy machine, a
    // scripted run): wait for it rather than jump back.
    const bool play = moving && !(pos && *pos > target + 0.05);
    if (play != d.playing) d.SetPaused(!play);
}

void AdMedia::Render() {
    Impl& d = *impl_;
    if (!d.mpv) return;
    d.Draw();
    // A still needs its decoder no longer once its picture is in the texture.
    if (d.options.image && d.hasFrame && d.options.target == Target::OpenGl) d.ReleaseDecoder();
}

bool AdMedia::Settle(double seconds, double timeout) {
    Impl& d = *impl_;
    if (!d.mpv) return d.hasFrame;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    auto pump = [&](double wait) {
        mpv_event* ev = mpv_wait_event(d.mpv, wait);
        if (ev && ev->event_id != MPV_EVENT_NONE) d.Handle(*ev);
        d.Events();
    };
    // The file first (its size, its first picture).
    while (!d.failure && (!d.loaded || d.width == 0) && Clock::now() < deadline) pump(0.02);
    if (d.failure || d.width == 0) return false;
    if (d.options.image) {
        while (!d.failure && !d.hasFrame && Clock::now() < deadline) {
            d.Draw();
            if (!d.hasFrame) pump(0.02);
        }
        return d.hasFrame;
    }
    d.SetPaused(true);
    d.Seek(seconds);
    // A seek asked for while the decoder is still starting up can be lost on a
    // busy machine (no picture ever comes for it): ask again now and then.
    auto again = Clock::now() + std::chrono::seconds(2);
    while (!d.failure && Clock::now() < deadline) {
        d.Draw();
        if (!d.seeking && d.frameAtSeek) break;
        if (Clock::now() >= again) {
            d.Seek(seconds);
            again = Clock::now() + std::chrono::seconds(2);
        }
        pump(0.02);
    }
    // The next Sync plays on if the timeline moves.
    d.lastSeconds = seconds;
    return d.frameAtSeek && !d.failure;
}

bool AdMedia::HasFrame() const { return impl_->hasFrame; }
std::optional<std::string> AdMedia::Failure() const { return impl_->failure; }
int AdMedia::Width() const { return impl_->width; }
int AdMedia::Height() const { return impl_->height; }
uint32_t AdMedia::Texture() const { return impl_->hasFrame ? impl_->texture : 0; }
bool AdMedia::TopRowFirst() const { return impl_->textureTopRowFirst; }
const std::vector<uint8_t>& AdMedia::Pixels() const { return impl_->pixels; }
double AdMedia::Position() const {
    if (!impl_->mpv) return -1;
    return GetDouble(impl_->mpv, "time-pos").value_or(-1);
}
double AdMedia::Duration() const {
    if (!impl_->mpv) return 0;
    return GetDouble(impl_->mpv, "duration").value_or(0);
}
int AdMedia::Seeks() const { return impl_->seeks; }

}  // namespace plexo::app
