#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ui/run_window.h"

class QMenu;

namespace tamo {

struct MenuActions;
class JoystickMenu;
class SettingsStore;

// The options of this run: the command line's where given, the stored choices otherwise.
WindowOptions withStoredChoices(WindowOptions options, const GivenOptions& given,
                                const SettingsStore& store);

// The ROM folder stored, unless the command line named one; empty: the built-in set.
QString storedRomFolder(const GivenOptions& given, const SettingsStore& store);

// From now on each choice made in the menus is stored: machine model, processor, CIA model,
// warp speed, window size, full screen, frameskip level, sound on or off, SID model and
// volume.
void rememberChoices(const MenuActions& menu, SettingsStore& store);
// The same for the two control ports' choices, swapping included.
void rememberJoystickChoices(JoystickMenu& joysticks, SettingsStore& store);

// "File" > "Recent Files": one entry a file, newest first, each starting `open`; disabled
// while there is none.
void showRecentFiles(QMenu& menu, const QStringList& files,
                     const std::function<void(const QString&)>& open);

}  // namespace tamo
