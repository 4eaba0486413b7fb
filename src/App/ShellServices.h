#pragma once
// The application-wide objects the shell's windows work with. The application
// uses the shared instances; a test may hand in its own (a recording store on
// virtual time, a private settings file) before the first window is made.
namespace vantrel {

class CaptureProbe;
class Library;
class RecorderStore;
class Scheduler;
class SettingsStore;
class SoundServerProbe;
class VantrelAccount;

struct ShellServices {
    RecorderStore* recorder = nullptr;
    Library* library = nullptr;
    SettingsStore* settings = nullptr;
    Scheduler* scheduler = nullptr;
    VantrelAccount* account = nullptr;
    CaptureProbe* probe = nullptr;
    SoundServerProbe* sound = nullptr;

    // The services in use; any left empty is the shared instance.
    static const ShellServices& current();
    static void use(ShellServices services);
};

}  // namespace vantrel
