#pragma once
// The web service's plan of an AI edit, in the service's own terms: timed
// words, proposed cuts with a confidence flag, overlays, zooms, chapters and
// texts for publishing. It comes from outside, so AIEditor::build first passes
// it through `sanitized`, which drops or clamps what no recording can hold.
#include "Model/JsonRead.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {

struct ServerPlan {
    struct Token {
        std::string text;
        double start{};
        double end{};
        bool operator==(const Token&) const = default;
    };
    struct Cut {
        double start{};
        double end{};
        std::string reason;
        std::string note;
        bool sure{};  // the service is confident; unsure cuts are offered as suggestions
        bool operator==(const Cut&) const = default;
    };
    // A box on the recorded screen, 0..1 from the top left, like the cursor samples.
    struct Target {
        double x{};
        double y{};
        double w{};
        double h{};
        std::string label;
        bool operator==(const Target&) const = default;
    };
    struct Overlay {
        std::string tool;  // an overlay kind's raw text
        double start{};
        double end{};
        std::string title;
        std::string value;
        std::vector<std::string> items;
        std::vector<double> itemTimes;
        std::optional<Target> target;
        std::string position;  // an overlay position's raw text
        bool operator==(const Overlay&) const = default;
    };
    struct Zoom {
        double start{};
        double end{};
        double amount{};
        double x{};  // a negative value: no focus given
        double y{};
        std::string why;
        bool operator==(const Zoom&) const = default;
    };
    struct Chapter {
        double time{};
        std::string title;
        bool operator==(const Chapter&) const = default;
    };

    std::vector<Token> tokens;
    std::vector<Cut> cuts;
    std::vector<Overlay> overlays;
    std::vector<Zoom> zooms;
    std::vector<Chapter> chapters;
    std::string title;
    std::string summary;
    std::string description;
    std::vector<std::string> tags;
    std::vector<std::string> review;  // notes for the user

    bool operator==(const ServerPlan&) const = default;

    // The most of each list and the longest text (bytes of UTF-8) a plan
    // keeps; what lies beyond is dropped or cut off at a character boundary.
    struct Limits {
        static constexpr size_t tokens = 100'000;  // ten hours of brisk speech
        static constexpr size_t cuts = 5'000;
        static constexpr size_t overlays = 500;
        static constexpr size_t zooms = 1'000;
        static constexpr size_t chapters = 200;
        static constexpr size_t tags = 50;
        static constexpr size_t review = 100;
        static constexpr size_t items = 50;         // entries of one overlay
        static constexpr size_t shortText = 500;    // words, titles, notes, tags, labels
        static constexpr size_t longText = 10'000;  // summary, description, review notes
        static constexpr double maxZoom = 5;        // zoom amounts are held within 1 and this
    };

    // The plan made safe for a recording of `duration` seconds: items with a
    // time that is not finite, or that end before they start, are dropped;
    // times are clamped into the recording, and items left without length
    // are dropped; points and boxes are clamped to the screen; lists and
    // texts are capped by Limits. Order is kept.
    ServerPlan sanitized(double duration) const;

    // Why the plan member of an answer could not be used; the text is shown
    // to the user.
    class Unusable : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    static constexpr const char* nothingUsableMessage = "The AI editor sent back nothing usable. Try again.";
    static constexpr const char* unreadableMessage =
        "The AI editor sent back something this version can't read. Update Vantrel and try again.";

    // The plan under an answer's "plan" member (null when the member is
    // missing). Throws Unusable with nothingUsableMessage when it is missing
    // or neither an object nor a list, and with unreadableMessage when it does
    // not read as a plan.
    static ServerPlan fromMember(const Json* member);
};

// Keys equal to the field names; every key is required except an overlay's
// "target", which may be absent or null.
void to_json(Json& j, const ServerPlan::Token& v);
void from_json(const Json& j, ServerPlan::Token& v);
void to_json(Json& j, const ServerPlan::Cut& v);
void from_json(const Json& j, ServerPlan::Cut& v);
void to_json(Json& j, const ServerPlan::Target& v);
void from_json(const Json& j, ServerPlan::Target& v);
void to_json(Json& j, const ServerPlan::Overlay& v);
void from_json(const Json& j, ServerPlan::Overlay& v);
void to_json(Json& j, const ServerPlan::Zoom& v);
void from_json(const Json& j, ServerPlan::Zoom& v);
void to_json(Json& j, const ServerPlan::Chapter& v);
void from_json(const Json& j, ServerPlan::Chapter& v);
void to_json(Json& j, const ServerPlan& v);
void from_json(const Json& j, ServerPlan& v);

}  // namespace vantrel
