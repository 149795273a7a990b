// fuzz-deps: plexo_sdk plexo_services
// Remote documents and the service's saved state come from outside (a server,
// a file on disk): parsing them must never crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/sdk/RemoteConfigService.h"
#include "platform/sdk/RemoteConfigSource.h"
#include "services/RemoteConfigDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string error;
    if (plexo::sdk::ParseRemoteConfigDocument(text, values, error)) {
        // Every value handed on is itself text the game will parse again.
        for (const auto& [k, v] : values) (void)k.size(), (void)v.size();
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        std::abort();  // a refused document always says why, in one line
    }
    plexo::sdk::RemoteConfigState state;
    if (plexo::sdk::ParseRemoteConfigState(text, state)) {
        plexo::sdk::RemoteConfigState again;
        plexo::sdk::ParseRemoteConfigState(plexo::sdk::WriteRemoteConfigState(state), again);
    }
    plexo::RemoteConfigDefaults::Parse(text, &error);
    return 0;
}
