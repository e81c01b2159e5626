/*
 * Reads and writes typed values in an INI file through QSettings. The typed readers return nullopt
 * for a missing key, and integer() and flag() also for text they cannot interpret, so callers
 * choose their own defaults. The recent files are one list under a single key, cleaned on reading
 * and trimmed again on writing.
 */
#include "ui/settings_store.h"

#include <QSettings>

namespace tamo {
namespace {

constexpr char kRecentKey[] = "files/recent";
constexpr char kFolderGroup[] = "folders/";

std::unique_ptr<QSettings> openSettings(const QString& file) {
  if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tamo Emu",
                                     "tamo");
}

}  // namespace

SettingsStore::SettingsStore(const QString& file) : settings_(openSettings(file)) {}

// Defined here because the header only declares QSettings, and the unique_ptr needs the full type
// to delete it.
SettingsStore::~SettingsStore() = default;

// An INI value may come back as text, so "3" is converted to 3; "abc" or a missing key leaves `ok`
// false.
std::optional<int> SettingsStore::integer(const char* key) const {
  const QVariant value = settings_->value(key);
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok ? std::optional<int>(number) : std::nullopt;
}

// Only these exact words count: "1" or "TRUE" gives nullopt. setFlag writes the same two.
std::optional<bool> SettingsStore::flag(const char* key) const {
  const QString value = settings_->value(key).toString();
  if (value == "true") return true;
  if (value == "false") return false;
  return std::nullopt;
}

// A key stored with an empty text is still present and returns an empty string, not nullopt.
std::optional<QString> SettingsStore::text(const char* key) const {
  const QVariant value = settings_->value(key);
  return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

void SettingsStore::setInteger(const char* key, int value) {
  settings_->setValue(key, value);
}

void SettingsStore::setFlag(const char* key, bool value) {
  settings_->setValue(key, value ? "true" : "false");
}

void SettingsStore::setText(const char* key, const QString& value) {
  settings_->setValue(key, value);
}

void SettingsStore::remove(const char* key) {
  settings_->remove(key);
}

// Empty entries and repeats are removed before the list is cut, so they do not use up any of the
// eight places.
QStringList SettingsStore::recentFiles() const {
  QStringList files = settings_->value(kRecentKey).toStringList();
  files.removeAll(QString());
  files.removeDuplicates();
  while (files.size() > kRecentFiles) files.removeLast();
  return files;
}

// Removing the path first moves a known file to the front without growing the list. A new one
// added to eight makes nine, and the oldest drops off.
void SettingsStore::addRecentFile(const QString& path) {
  QStringList files = recentFiles();
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kRecentFiles) files.removeLast();
  settings_->setValue(kRecentKey, files);
}

// The prefix keeps dialog names apart from the other keys.
QString SettingsStore::lastFolder(const QString& dialog) const {
  return settings_->value(kFolderGroup + dialog).toString();
}

void SettingsStore::setLastFolder(const QString& dialog, const QString& folder) {
  settings_->setValue(kFolderGroup + dialog, folder);
}

void SettingsStore::sync() {
  settings_->sync();
}

}  // namespace tamo
