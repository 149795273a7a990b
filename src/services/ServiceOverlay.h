#pragma once
// A full-screen view owned by a service unit (loading cover, no-internet
// notice, build warning). The unit only shows, hides and labels it; the scene
// decides what it looks like and may follow its changes.
#include <functional>
#include <string>

namespace plexo {

class ServiceOverlay {
public:
    std::string name;

    bool activeSelf() const { return active_; }
    void SetActive(bool active) {
        if (active_ == active) return;
        active_ = active;
        if (onChanged) onChanged(*this);
    }
    const std::string& text() const { return text_; }
    void SetText(std::string text) {
        text_ = std::move(text);
        if (onChanged) onChanged(*this);
    }

    // Set by the scene to mirror the overlay into its own view.
    std::function<void(const ServiceOverlay&)> onChanged;

private:
    bool active_ = false;
    std::string text_;
};

}  // namespace plexo
