// Start-up and test access to the window manager.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/win16.h"

namespace plat::user {

// Puts the window manager on a backend, with the built-in control classes registered.
void Boot(std::unique_ptr<Backend> backend);
// Drops every window, class, timer, hook and queued message (tests).
void ResetForTests();

size_t LiveWindowCount();
size_t LiveTimerCount();
size_t LiveHookCount();
size_t LiveClassCount();  // registered by the program, not the built-in ones

// Composes the damaged parts of the screen and presents them now, instead of when the queue
// next waits (tools that read the screen back).
void FlushScreen();

// Registers one of the platform's own window classes (done for each at Boot).
ATOM RegisterSystemClass(const WNDCLASS& wc);

// Figures for measurements: timer messages taken so far, and the backend clock at the
// first frame presented (0 before it).
uint64_t TimerMessageCount();
uint64_t FirstPresentMs();

// Lowers the presentation scale, before anything is shown, so that each of these dialogs of
// the module fits a whole monitor: for a program whose first window covers the screen, and
// so fixes the scale, and which shows these over it later.
void FitScaleToDialogs(HINSTANCE instance, const std::vector<uint16_t>& ids);


}  // namespace plat::user
