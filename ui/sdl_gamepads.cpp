/*
 * Keeps a list of open game controllers and turns the state of one into joystick lines. The list
 * changes only in poll(), which opens and closes controllers as SDL reports them; pads() and
 * lines() just read it. SDL also refreshes its button and axis state while events are polled, so
 * poll() has to be called regularly for lines() to return current values, even when no controller
 * comes or goes.
 */
#include <SDL.h>

#include <algorithm>

#include "ui/gamepads.h"

namespace tamo {

namespace {

class SdlGamepads final : public GamepadSource {
 public:
  SdlGamepads() {
    // The window has the focus, not SDL: controller events must come all the same.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Ctrl+C and a terminal's TERM end the program as before, not as an SDL event no one reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hints are set before this call so that they are in force when SDL starts. If it fails,
    // no controller is ever opened and the object acts as an empty source.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  // Controllers are closed while the subsystem still runs; quitting first would leave the handles
  // in the list stale.
  ~SdlGamepads() override {
    for (const Open& pad : open_) SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // Empties the event queue and returns true when the list changed, so the caller knows to read
  // pads() again. Controllers already plugged in at the start are announced as added too, and need
  // no separate scan.
  bool poll() override {
    if (!started_) return false;
    bool changed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // For an added device `which` is a device index, valid just for opening it; for a removed
        // one it is the instance id, which is what the list is searched by.
        changed |= openPad(event.cdevice.which);
      } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        changed |= closePad(event.cdevice.which);
      }
    }
    return changed;
  }

  std::vector<Gamepad> pads() const override {
    std::vector<Gamepad> pads;
    for (const Open& pad : open_) pads.push_back(Gamepad{pad.id, pad.name});
    return pads;
  }

  // An id that is not in the list, such as a controller just unplugged, gives 0, meaning no line
  // is active.
  uint8_t lines(int32_t id) const override {
    const auto pad =
        std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id; });
    if (pad == open_.end()) return 0;
    SDL_GameController* c = pad->controller;
    GamepadControls controls;
    controls.dpadUp = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
    controls.dpadDown = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
    controls.dpadLeft = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
    controls.dpadRight = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
    controls.leftX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    controls.leftY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    controls.buttonA = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0;
    controls.buttonB = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B) != 0;
    return joystickLinesOf(controls);
  }

 private:
  struct Open {
    int32_t id;
    std::string name;
    SDL_GameController* controller;
  };

  bool openPad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return false;
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL counts the opens of a controller. If it is already listed, this close undoes the second
    // open and leaves the first handle usable.
    if (std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id; })) {
      SDL_GameControllerClose(controller);
      return false;
    }
    // SDL may have no name for a controller, and a std::string must not be built from null.
    const char* name = SDL_GameControllerName(controller);
    open_.push_back(Open{id, name != nullptr ? name : "Game controller", controller});
    return true;
  }

  bool closePad(int32_t id) {
    const auto pad =
        std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id; });
    if (pad == open_.end()) return false;
    SDL_GameControllerClose(pad->controller);
    open_.erase(pad);
    return true;
  }

  bool started_ = false;
  std::vector<Open> open_;
};

}  // namespace

std::unique_ptr<GamepadSource> makeSdlGamepads() {
  return std::make_unique<SdlGamepads>();
}

}  // namespace tamo
