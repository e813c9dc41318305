// Tests of the JV-Link result messages: which wording each operation uses, the group order
// (a later group wins), the positive-code texts and the "(code)" suffix.
#include "acquire/jv_result_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racing/cp932.h"

namespace torvane {
namespace {

// JvResultText returns CP932 bytes, so the expected UTF-8 is converted first. A failed conversion
// is recorded and yields "", so the comparison fails too instead of aborting the loop.
std::string Sjis(const std::string& utf8) {
  std::optional<std::string> cp932 = Utf8ToCp932(utf8);
  EXPECT_TRUE(cp932.has_value()) << utf8;
  return cp932.value_or("");
}

struct ResultCase {
  std::string operation;
  int code;
  std::string expected_utf8;  // the whole result
};

// An unknown or empty operation, or a code an operation has no text for (JVClose -201), gives just
// the "(code)" suffix. A text and its suffix are joined with no space.
TEST(JvResultTextTest, EdgeCases) {
  const std::vector<ResultCase> cases = {
      {"JVOpen", -1, " 取得済みデータより最新のデータがありません。(-1)"},
      // The "JVSet" group comes after, and overrides, the JVSetUIProperties group.
      {"JVSetUIProperties", -101, "すでにサービスキーが登録されています。(-101)"},
      {"JVSetUIProperties", -100, "パラメータが不正あるいはレジストリへの保存に失敗しました。(-100)"},
      {"JVSetUIProperties", 0, "正常に実行されました。(0)"},
      {"JVClose", -201, "(-201)"},
      {"JVClose", 0, "正常に実行されました。(0)"},
      {"JVStatus", 12, "ダウンロード済みファイル数12(12)"},
      {"JVRead", 0, "全ファイルの読み込みが終了しました。（ＥＯＦ ）(0)"},
      {"Unknown", 0, "(0)"},
      {"", -1, "(-1)"},
  };
  // The trace names the operation and code, since the compared strings print as CP932 bytes.
  for (const ResultCase& c : cases) {
    EXPECT_EQ(JvResultText(c.operation, c.code), Sjis(c.expected_utf8))
        << c.operation << " " << c.code;
  }
}

// Operations share codes but word their messages differently; each must get its own wording.
TEST(JvResultTextTest, EachOperationUsesItsOwnWording) {
  // The same code differs by operation in wording and in character width: compare JVOpen and
  // JVMVOpen at -411. A code can also have text for one operation and none for another, such as
  // -502 for JVOpen and JVStatus.
  const std::vector<ResultCase> cases = {
      {"JVInit", 0, "正常に実行されました。(0)"},
      {"JVInit", -103, "sid が不正（sid の１桁目がスペース）です。(-103)"},
      {"JVInit", -1, "(-1)"},
      {"JVSetServiceKey", -101, "すでにサービスキーが登録されています。(-101)"},
      {"JVSet", -100, "パラメータが不正あるいはレジストリへの保存に失敗しました。(-100)"},
      {"JVOpen", -201, "JVInit が行なわれていません。(-201)"},
      {"JVRTOpen", -202,
       "前回のJVOpen/JVRTOpen/JVMVOpen に対してJVClose が呼ばれていません。（オープン中）(-202)"},
      {"JVRTOpen", -501, "セットアップ処理においてＣＤ －ＲＯＭ が無効です。(-501)"},
      {"JVOpen", -411, "サーバーエラー（HTTP ステータス404 NotFount ）が発生しました。(-411)"},
      {"JVOpen", -502, "(-502)"},
      {"JVStatus", -201, "JVInitが行なわれていません。(-201)"},
      {"JVStatus", -502, "ダウンロードに失敗しました。（通信エラーやディスクエラーなど）(-502)"},
      {"JVStatus", 0, "正常に実行されました。(0)"},
      {"JVRead", -502, "ダウンロードに失敗しました。(通信エラーやディスクエラー)(-502)"},
      {"JVRead", -3, "ファイルダウンロード中(-3)"},
      {"JVRead", -2, "(-2)"},
      {"JVGets", -503, "ファイルが見つかりません。(-503)"},
      {"JVFileDelete", -503, "ファイルが見つかりません。(-503)"},
      {"JVFukuFile", -118, "filepath パラメータが不正です。(-118)"},
      {"JVFuku", -118, "(-118)"},
      {"JVFuku", -1, "該当データがありません。(-1)"},
      {"JVMVCheck", 0, "正常(公開動画なし)に実行されました。(0)"},
      {"JVMVCheck", 1, "正常(公開動画あり)に実行されました。(1)"},
      {"JVMVCheck", 2, "(2)"},
      {"JVMVCheck", -114, "key パラメータが不正です。(-114)"},
      {"JVMVPlay", -114, "keyパラメータが不正です。(-114)"},
      {"JVMVPlay", -201, "JVInitが行われていません。(-201)"},
      {"JVMVPlayWithType", -304, "JRAレーシングビュアー連携機能認証エラーが発生しました。(-304)"},
      {"JVMVPlayWithType", -100, "パラメータが不正またはレジストリへの保存に失敗しました。(-100)"},
      {"JVMVOpen", -114, "searchkeyパラメータが不正です。(-114)"},
      {"JVMVOpen", -100, "(-100)"},
      {"JVMVOpen", -411, "サーバーエラー(HTTPステータス404NotFound)が発生しました。(-411)"},
      {"JVMVRead", -3, "データダウンロード中(-3)"},
      {"JVMVRead", -203, "JVMVOpenが行なわれていません。(-203)"},
      {"JVMVRead", -503, "一時ファイルが見つかりません。(-503)"},
      {"JVCourseFile", -118, "(-118)"},
      {"JVCourseFile", -502, "ダウンロードに失敗しました。(通信エラーやディスクエラー)(-502)"},
      {"JVCourseFile2", -118, "filepathパラメータが不正です。(-118)"},
      {"JVCourseFile2", -504, "サーバーメンテナンス中です。(-504)"},
  };
  for (const ResultCase& c : cases) {
    EXPECT_EQ(JvResultText(c.operation, c.code), Sjis(c.expected_utf8))
        << c.operation << " " << c.code;
  }
}

// For JVStatus the positive code is a file count, and for JVRead, JVGets and JVMVRead a data size.
// The number is inserted before the suffix, so JVRead 2048 gives "…サイズ2048(2048)".
TEST(JvResultTextTest, PositiveCodes) {
  const std::vector<ResultCase> cases = {
      {"JVStatus", 1, "ダウンロード済みファイル数1(1)"},
      {"JVRead", 2048, "バッファにセットしたデータのサイズ2048(2048)"},
      {"JVGets", 1, "バッファにセットしたデータのサイズ1(1)"},
      {"JVMVRead", 77, "バッファにセットしたデータのサイズ77(77)"},
      // Other operations have no text for positive codes.
      {"JVOpen", 3, "(3)"},
      {"JVRTOpen", 1, "(1)"},
      {"JVClose", 5, "(5)"},
  };
  for (const ResultCase& c : cases) {
    EXPECT_EQ(JvResultText(c.operation, c.code), Sjis(c.expected_utf8))
        << c.operation << " " << c.code;
  }
}

// Case, surrounding spaces, extra letters and prefixes such as "JVSe" or "JVRea" all miss, falling
// back to "(0)".
TEST(JvResultTextTest, NamesCompareExactly) {
  for (const char* name : {"jvopen", "JVOPEN", "JVOpen ", " JVOpen", "JVOpenX", "JVSe", "JVRea"}) {
    EXPECT_EQ(JvResultText(name, 0), "(0)") << "'" << name << "'";
  }
}

// Every text must survive the conversion to CP932 whole: a lost character would read "?".
TEST(JvResultTextTest, EveryMessageIsExactCp932) {
  const char* names[] = {"JVInit",       "JVSetUIProperties", "JVSetX",   "JVOpen",
                         "JVRTOpen",     "JVStatus",          "JVRead",   "JVGets",
                         "JVFileDelete", "JVFukuFile",        "JVFuku",   "JVMVCheck",
                         "JVMVPlay",     "JVMVPlayWithType",  "JVMVOpen", "JVMVRead",
                         "JVCourseFile", "JVCourseFile2",     "JVClose"};
  for (const char* name : names) {
    bool any_message = false;
    // The range covers every negative code in the tables above, plus 0, 1 and 2.
    for (int code = -600; code <= 2; ++code) {
      const std::string text = JvResultText(name, code);
      const std::string suffix = "(" + std::to_string(code) + ")";
      // The guard is needed because a text shorter than its suffix would make the substr position
      // wrap and throw.
      ASSERT_GE(text.size(), suffix.size());
      EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << name << " " << code;
      // This also rejects any message text containing a literal '?'.
      EXPECT_EQ(text.find('?'), std::string::npos) << name << " " << code;
      // The strict conversion returns no value on any byte sequence that is not valid CP932.
      EXPECT_TRUE(Cp932ToUtf8(text).has_value()) << name << " " << code;
      // Each name must produce at least one real message in the range, so a name matching no group
      // fails.
      any_message = any_message || text.size() > suffix.size();
    }
    EXPECT_TRUE(any_message) << name;
  }
}

}  // namespace
}  // namespace torvane
