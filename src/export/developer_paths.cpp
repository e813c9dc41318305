/*
 * Builds the HPupload folder path and the hit list's file name, and creates the folder on demand.
 * The eight-digit check means the name is only "TK", eight digits and ".txt", so the file always
 * lands inside the folder.
 */
#include "export/developer_paths.h"

#include <system_error>

#include "racing/cp932.h"

namespace torvane {

std::filesystem::path HpUploadDir(const std::filesystem::path& app_dir) {
  return app_dir / std::string(kHpUploadFolderName);
}

bool IsAsciiDigits(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::optional<std::string> HitListFileName(std::string_view yyyymmdd) {
  if (!IsAsciiDigits(yyyymmdd, 8)) return std::nullopt;
  return "TK" + std::string(yyyymmdd) + ".txt";
}

bool EnsureHpUploadDir(const std::filesystem::path& app_dir, std::string* error) {
  const std::filesystem::path dir = HpUploadDir(app_dir);
  std::error_code ec;
  // An existing folder returns at once; after creation the check is repeated, and a failure puts
  // the folder path and the error text into the UTF-8 message.
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  if (!ec && std::filesystem::is_directory(dir, ec)) return true;
  if (error) *error = "フォルダ " + Utf8Path(dir) + " を作成できません: " + ec.message();
  return false;
}

}  // namespace torvane
