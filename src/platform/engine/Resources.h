#pragma once
// Data assets by resource path ("Levels/Level 12_1", "GameData/ItemData"),
// under an assets root set at start. A path is looked up as given, then with
// ".json", then with ".txt". Loaded once per run: the same type and path give
// the same shared object, so a change made to a loaded record stays for the run.
//
// Load<T> parses through a hook for T: a registered parser (RegisterParser<T>)
// or, failing that, a function found by argument-dependent lookup:
//     bool ParseAsset(std::string_view text, T& out, std::string& error);
// (JsonAsset.h makes one from the JSON record mapping in one line.)
// A missing or malformed asset logs one clear error line and yields nullptr.
// Only regular files are read, at most kMaxAssetBytes each; anything else (a
// FIFO, a device, a larger file) is refused with one error line.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace plexo::engine {

class Resources {
public:
    // The largest data asset read (the game's own are a few KiB each).
    static constexpr std::size_t kMaxAssetBytes = 4u << 20;

    static void SetRoot(std::string directory);
    // The root in use: SetRoot's, else $PLEXO_ASSETS, else <source dir>/assets or <install dir>/share/plexo-vora/assets.
    static const std::string& Root();

    // The text of a data asset, or nullptr when there is none.
    static std::shared_ptr<const std::string> LoadText(std::string_view path);
    static bool Exists(std::string_view path);

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path);

    template <class T>
    static void RegisterParser(std::function<bool(std::string_view, T&, std::string&)> parser) {
        RegisterParserErased(std::type_index(typeid(T)),
                             [parser = std::move(parser)](std::string_view text, std::shared_ptr<void>& out,
                                                          std::string& error) {
                                 auto obj = std::make_shared<T>();
                                 if (!parser(text, *obj, error)) return false;
                                 out = std::move(obj);
                                 return true;
                             });
    }

    // Forgets loaded assets (the next Load parses again). Part of the process-wide reset.
    static void Reset();

    // --- type-erased plumbing for Load<T>
    using ErasedParser = std::function<bool(std::string_view, std::shared_ptr<void>&, std::string&)>;
    static void RegisterParserErased(std::type_index type, ErasedParser parser);
    static std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path, const char* typeName,
                                            const ErasedParser* fallback);
};

namespace detail {
template <class T>
concept HasParseAsset = requires(std::string_view text, T& out, std::string& error) {
    { ParseAsset(text, out, error) } -> std::convertible_to<bool>;
};
}  // namespace detail

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view path) {
    if constexpr (detail::HasParseAsset<T>) {
        static const ErasedParser adl = [](std::string_view text, std::shared_ptr<void>& out, std::string& error) {
            auto obj = std::make_shared<T>();
            if (!ParseAsset(text, *obj, error)) return false;
            out = std::move(obj);
            return true;
        };
        return std::static_pointer_cast<T>(LoadErased(std::type_index(typeid(T)), path, typeid(T).name(), &adl));
    } else {
        return std::static_pointer_cast<T>(LoadErased(std::type_index(typeid(T)), path, typeid(T).name(), nullptr));
    }
}

}  // namespace plexo::engine
