#include "recorder/HotKeyGrab.h"

#include <X11/keysym.h>

#include <bit>
#include <cstdlib>
#include <map>

namespace vantrel {

namespace {

constexpr int kModifierCount = 8;  // Shift, Lock, Control, Mod1 … Mod5

// What the X server's eight modifier bits stand for on this keyboard.
struct Modifiers {
    uint16_t alt = 0;                    // the bits an Alt key sets
    uint16_t locks = XCB_MOD_MASK_LOCK;  // bits a lock key toggles
    std::array<std::string, kModifierCount> names{"Shift", "Lock", "Ctrl", "Mod1", "Mod2", "Mod3", "Mod4", "Mod5"};
};

Modifiers readModifiers(xcb_connection_t* c, const std::array<KeyRole, 256>& roles) {
    Modifiers m;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int firstKeycode = setup->min_keycode;
    auto* map = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    auto* syms = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    auto keysymOf = [&](xcb_keycode_t kc) -> uint32_t {
        if (!syms || kc < firstKeycode || syms->keysyms_per_keycode == 0) return 0;
        const int at = (kc - firstKeycode) * syms->keysyms_per_keycode;
        if (at >= xcb_get_keyboard_mapping_keysyms_length(syms)) return 0;
        return xcb_get_keyboard_mapping_keysyms(syms)[at];
    };
    if (map) {
        const int perModifier = map->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
        for (int bit = 3; bit < kModifierCount; ++bit) {
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t kc = codes[bit * perModifier + k];
                if (!kc) continue;
                if (roles[kc] == KeyRole::Alt) m.alt |= uint16_t(1u << bit);
                switch (keysymOf(kc)) {
                    case XK_Num_Lock:
                    case XK_Scroll_Lock:
                    case XK_Mode_switch: m.locks |= uint16_t(1u << bit); break;
                    case XK_ISO_Level3_Shift: m.names[size_t(bit)] = "AltGr"; break;
                    case XK_Super_L:
                    case XK_Super_R: m.names[size_t(bit)] = "Super"; break;
                    case XK_Hyper_L:
                    case XK_Hyper_R: m.names[size_t(bit)] = "Hyper"; break;
                    case XK_Meta_L:
                    case XK_Meta_R: m.names[size_t(bit)] = "Meta"; break;
                    default: break;
                }
            }
        }
    }
    std::free(map);
    std::free(syms);
    // A keyboard whose Alt keys set no modifier: Mod1 is Alt by convention.
    if (!m.alt) m.alt = XCB_MOD_MASK_1;
    m.locks &= uint16_t(~m.alt);
    return m;
}

// One modifier state that makes a hot key, and the held modifiers beyond
// Control and Alt that are worth naming (locks are not).
struct Combination {
    uint16_t mask;
    uint16_t named;
};

// Control, one Alt bit and any of the remaining bits.
std::vector<Combination> hotKeyCombinations(const Modifiers& m) {
    std::map<uint16_t, uint16_t> byMask;
    for (int altBit = 0; altBit < kModifierCount; ++altBit) {
        const uint16_t alt = uint16_t(1u << altBit);
        if (!(m.alt & alt)) continue;
        const uint16_t free = uint16_t(0xff & ~XCB_MOD_MASK_CONTROL & ~alt);
        // Every subset of the free bits, the empty one included.
        for (uint16_t s = free;; s = uint16_t((s - 1) & free)) {
            byMask.try_emplace(uint16_t(XCB_MOD_MASK_CONTROL | alt | s), uint16_t(s & ~m.locks));
            if (s == 0) break;
        }
    }
    std::vector<Combination> out;
    for (auto [mask, named] : byMask) out.push_back({mask, named});
    return out;
}

std::string nameOf(const Modifiers& m, uint16_t named, char letter) {
    std::string name = "Ctrl+Alt+";
    for (int bit = 0; bit < kModifierCount; ++bit)
        if (named & (1u << bit)) name += m.names[size_t(bit)] + "+";
    return name + letter;
}

}  // namespace

std::vector<std::string> HotKeyGrab::grab(const char* displayName, const std::array<KeyRole, 256>& roles,
                                          bool pauseHotKey) {
    std::lock_guard lock(mutex_);
    xcb_connection_t* c = xcb_connect(displayName, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {};
    }
    c_ = c;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Modifiers modifiers = readModifiers(c, roles);
    const std::vector<Combination> combinations = hotKeyCombinations(modifiers);

    struct Request {
        char letter;
        Combination combination;
        xcb_void_cookie_t cookie;
    };
    std::vector<Request> requests;
    for (int kc = 0; kc < 256; ++kc) {
        const KeyRole role = roles[size_t(kc)];
        const char letter = role == KeyRole::HotZ                  ? 'Z'
                            : role == KeyRole::HotP && pauseHotKey ? 'P'
                            : role == KeyRole::HotS                ? 'S'
                                                                   : 0;
        if (!letter) continue;
        for (const Combination& comb : combinations)
            requests.push_back({letter, comb,
                                xcb_grab_key_checked(c, 1, root, comb.mask, xcb_keycode_t(kc), XCB_GRAB_MODE_ASYNC,
                                                     XCB_GRAB_MODE_ASYNC)});
    }

    // For each hot key that is held elsewhere, the failed combination with
    // the fewest named modifiers (the plain one when that failed).
    std::map<char, Combination> refused;
    for (const Request& r : requests) {
        xcb_generic_error_t* error = xcb_request_check(c, r.cookie);
        if (!error) continue;
        std::free(error);
        auto [it, first] = refused.try_emplace(r.letter, r.combination);
        if (!first && std::popcount(r.combination.named) < std::popcount(it->second.named)) it->second = r.combination;
    }
    std::vector<std::string> held;
    for (const char letter : {'Z', 'P', 'S'})
        if (auto it = refused.find(letter); it != refused.end())
            held.push_back(nameOf(modifiers, it->second.named, letter));
    return held;
}

void HotKeyGrab::drain() {
    std::lock_guard lock(mutex_);
    if (!c_) return;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) std::free(ev);
}

void HotKeyGrab::release() {
    std::lock_guard lock(mutex_);
    if (!c_) return;
    // The server ends a connection's grabs with it.
    xcb_disconnect(c_);
    c_ = nullptr;
}

}  // namespace vantrel
