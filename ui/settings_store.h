#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace tamo {

// The user's choices kept between runs, with QSettings. Each setting is a key; a new one
// (joysticks, sound, CIA model) is a key in `setting` and a read and write of its type.
// Values that cannot be read (a hand-edited file) count as not stored.
class SettingsStore {
 public:
  static constexpr int kRecentFiles = 8;

  // Kept in the INI file `file`; empty: where the platform keeps the program's settings.
  explicit SettingsStore(const QString& file = {});
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  std::optional<int> integer(const char* key) const;
  std::optional<bool> flag(const char* key) const;
  std::optional<QString> text(const char* key) const;
  void setInteger(const char* key, int value);
  void setFlag(const char* key, bool value);
  void setText(const char* key, const QString& value);
  void remove(const char* key);

  // The files started last, newest first, at most kRecentFiles, each once.
  QStringList recentFiles() const;
  void addRecentFile(const QString& path);
  // The folder a file dialog showed when last used; empty when never.
  QString lastFolder(const QString& dialog) const;
  void setLastFolder(const QString& dialog, const QString& folder);

  // Written out now (it is also written when the store goes).
  void sync();

 private:
  std::unique_ptr<QSettings> settings_;
};

namespace setting {
inline constexpr char kMachine[] = "machine/model";           // "designed" or "c64"
inline constexpr char kProcessor[] = "machine/processor";     // "table" or "exact"
inline constexpr char kRomFolder[] = "machine/romFolder";     // a folder; none: built-in set
inline constexpr char kWarp[] = "machine/warp";               // true or false
inline constexpr char kCia[] = "machine/cia";                 // "6526" or "6526a"
inline constexpr char kWindowSize[] = "window/size";          // 1 to 3
inline constexpr char kFullScreen[] = "window/fullScreen";    // true or false
inline constexpr char kFrameskip[] = "video/frameskipLevel";  // 0 to 3
inline constexpr char kSound[] = "sound/on";                  // true or false
inline constexpr char kSidModel[] = "sound/sidModel";         // "6581" or "8580"
inline constexpr char kVolume[] = "sound/volume";             // 25, 50, 75 or 100 (%)
// "none", "keypad", "cursor" or "gamepad1", "gamepad2", ...
inline constexpr char kJoystickPort1[] = "joystick/port1";
inline constexpr char kJoystickPort2[] = "joystick/port2";
}  // namespace setting

}  // namespace tamo
