#include "recorder/Probe.h"

#include "recorder/AudioCapture.h"
#include "recorder/JsonText.h"
#include "recorder/ProtocolWriter.h"
#include "recorder/X11Display.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace vantrel {

namespace {

struct DisplayFacts {
    bool preflight{};  // frames can be grabbed: shared memory and the cursor extension are there
    bool shareable{};
    long displays{};
    std::string error;
    bool inputEvents{};  // XInput2: clicks and keys can be watched
};

DisplayFacts askDisplay() {
    DisplayFacts f;
    X11Connection x;
    if (!x.ok()) {
        f.error = x.errorText().empty() ? "unknown" : x.errorText();
        return f;
    }
    f.preflight = x.hasShm() && x.hasXFixes();
    f.displays = long(x.monitors().size());
    f.shareable = f.displays > 0;
    f.inputEvents = x.hasXInput2();
    return f;
}

}  // namespace

int runProbe() {
    // A display server that does not answer must not hang the probe: the
    // question runs on its own thread and is given five seconds.
    auto promise = std::make_shared<std::promise<DisplayFacts>>();
    auto answer = promise->get_future();
    std::thread([promise] { promise->set_value(askDisplay()); }).detach();
    DisplayFacts facts;
    if (answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready) facts = answer.get();
    else facts.error = "timed out after 5s";

    std::string audioError;
    const bool audio = AudioCapture::serverAvailable(audioError);

    std::string error = facts.error;
    std::replace(error.begin(), error.end(), '"', '\'');
    const auto yesNo = [](bool b) { return b ? "true" : "false"; };
    std::string line = "{\"t\":\"probe\",\"screenPreflight\":";
    line += yesNo(facts.preflight);
    line += ",\"shareable\":";
    line += yesNo(facts.shareable);
    line += ",\"displays\":" + std::to_string(facts.displays);
    line += ",\"shareableError\":\"" + jsonEscaped(error) + "\"";
    line += ",\"mic\":\"";
    line += audio ? "authorized" : "denied";
    line += "\",\"accessibility\":";
    line += yesNo(facts.inputEvents);
    line += "}";
    ProtocolWriter::shared().emitRaw(line);
    return 0;
}

}  // namespace vantrel
