#include "crosspromo/RelatedAppsItem.h"

#include <filesystem>

#include "crosspromo/VeyRelatedApps.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace plexo {

using engine::Log;

void RelatedAppsItem::Awake() {
    if (!vPlayer) vPlayer = sdk::MakeVideoPlayer();
    vPlayer->waitForFirstFrame = true;
}

void RelatedAppsItem::OnEnable() {
    if (iLoading) iLoading->node()->SetActive(true);
}

void RelatedAppsItem::Update() {
    if (vPlayer) vPlayer->Tick(engine::Time::deltaTime());
}

void RelatedAppsItem::SetAppInfo(RelatedAppInfoModule info) {
    _appInfo = std::move(info);
    hasAppInfo_ = true;
    if (appNameText) appNameText->text = _appInfo.AppName;
    // Each entry's tap is told apart by its package (scripts press "RelatedAppsItem.OnClick <package>").
    if (auto* button = node() ? node()->GetBehaviour<ui::Button>() : nullptr) button->argument = PakageName();
}

void RelatedAppsItem::SetIconPath(const std::string& path) {
    iconPath_ = path;
    if (iconImg) iconImg->texture = path;
}

std::string RelatedAppsItem::PakageName() const {
    return hasAppInfo_ ? VeyRelatedApps::PakageName(_appInfo.StoreUrl) : std::string();
}

bool RelatedAppsItem::Loading() const { return iLoading && iLoading->node()->activeSelf(); }

void RelatedAppsItem::OnClick() {
    if (hasAppInfo_) VeyRelatedApps::OpenGooglePlay(PakageName());
}

void RelatedAppsItem::Listen() {
    if (listening_ || !vPlayer) return;
    listening_ = true;
    vPlayer->prepareCompleted.Subscribe(this, [this] { OnPrepared(); });
    vPlayer->errorReceived.Subscribe(this, [this](std::string message) { OnError(message); });
}

void RelatedAppsItem::PlayVideo() {
    if (!vPlayer) return;
    bool visible = node() && node()->activeInHierarchy();
    Log::Info(std::string("Play video: player enabled ") + (vPlayer->enabled ? "True" : "False") + ", entry visible " +
              (visible ? "True" : "False"));
    if (vPlayer->isPrepared()) {
        StartPlaying();
        return;
    }
    Log::Info("Prepare");
    Listen();
    vPlayer->Prepare();
}

void RelatedAppsItem::StartPlaying() {
    if (iLoading) iLoading->node()->SetActive(false);
    if (rImg) {
        rImg->texture = "video:" + vPlayer->url;
        rImg->node()->SetActive(true);
    }
    vPlayer->Play();
    vPlayer->isLooping = true;
}

void RelatedAppsItem::StopVideo() {
    if (vPlayer) vPlayer->Stop();
}

void RelatedAppsItem::OnPrepared() {
    Log::Info("Prepare video complete");
    StartPlaying();
}

void RelatedAppsItem::OnError(const std::string& message) {
    Log::Info("Không thể play video " + message);
    VeyRelatedApps* unit = VeyRelatedApps::instance;
    if (!unit || !hasAppInfo_) return;
    if (!vPlayer->url.empty()) {
        // The cached file itself does not play: fetch it once more in this run,
        // then leave the entry on its loading indicator.
        if (!unit->TakeReload(_appInfo.VideoUrl)) {
            Log::Info("Video still unplayable after a fresh download: " + _appInfo.VideoUrl);
            return;
        }
        std::error_code ec;
        std::filesystem::remove(vPlayer->url, ec);
        vPlayer->url.clear();
    }
    engine::ObjectRef<RelatedAppsItem> self = this;
    unit->LoadVideoCrt(_appInfo.VideoUrl, [self](const std::string& path) {
        RelatedAppsItem* item = self.Get();
        if (!item || path.empty()) return;
        Log::Info("Url là " + path);
        item->vPlayer->url = path;
        if (item->node() && item->node()->activeInHierarchy()) item->PlayVideo();
    });
}

}  // namespace plexo
