// The model of the main window's views of one selected race, as texts.
//
// Every grid is its cell texts, every label and label family its texts, every list box its lines,
// every chart series its points, plus the state of the grouped buttons. Texts are CP932. Views
// are addressed by the component names the window gives them ("StringGrid10", "Label3D3",
// "UmarenOzLabel", …), so that later steps can read what earlier steps wrote, the desktop window
// can bind its widgets by name, and the command-line tool can print everything.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvane {

// A colour: an RGB value, or one of the platform's system colours.
struct Color {
  enum class Kind : uint8_t { Rgb, ButtonFace, InfoBackground, Window };
  Kind kind = Kind::Rgb;
  uint32_t rgb = 0;  // 0xRRGGBB for Kind::Rgb

  static constexpr Color FromRgb(int r, int g, int b) {
    return {Kind::Rgb, (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
                           static_cast<uint32_t>(b)};
  }
  static constexpr Color ButtonFace() { return {Kind::ButtonFace, 0}; }
  static constexpr Color InfoBackground() { return {Kind::InfoBackground, 0}; }
  static constexpr Color Window() { return {Kind::Window, 0}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
  // "#RRGGBB", or "btnface", "infobk", "window".
  std::string Name() const;
};

namespace colors {
inline constexpr Color kBlack = Color::FromRgb(0, 0, 0);
inline constexpr Color kWhite = Color::FromRgb(255, 255, 255);
inline constexpr Color kRed = Color::FromRgb(255, 0, 0);
inline constexpr Color kDarkGreen = Color::FromRgb(0, 128, 0);
inline constexpr Color kLime = Color::FromRgb(0, 255, 0);  // the "green" of the window
inline constexpr Color kBlue = Color::FromRgb(0, 0, 255);
inline constexpr Color kYellow = Color::FromRgb(255, 255, 0);
inline constexpr Color kSilver = Color::FromRgb(192, 192, 192);
inline constexpr Color kGrey = Color::FromRgb(128, 128, 128);
inline constexpr Color kPink = Color::FromRgb(255, 0, 255);
inline constexpr Color kAqua = Color::FromRgb(0, 255, 255);
}  // namespace colors

// Rows of cell texts; row 0 holds the header texts.
using Grid = std::vector<std::vector<std::string>>;

struct ChartSeries {
  std::string title;                 // the chart's title
  std::optional<std::string> legend;  // the series' legend text (pies have none)
  std::optional<Color> color;         // the series' colour (pies have none)
  std::vector<std::pair<std::string, double>> points;  // (label, value)
};

// The six sort buttons of the analysis table; None when none has been pressed.
enum class SortKey { None, Umaban, TanOz, FukuOz, TanTokuhyo, UmarenTokuhyo, Umaren20 };

// State of the grouped buttons of the analysis pages.
struct ButtonStates {
  int oz_snapshot = 1;     // odds tab "１回目"/"２回目" (Oz1stBtn / Oz2ndBtn)
  int de_snapshot = 1;     // snapshot table "１回目"/"２回目" (De1Btn / De2Btn)
  int ninki_snapshot = 1;  // popularity tab "１回目"/"２回目" (NinBanBtn1 / NinBanBtn2)
  int vote_snapshot = 1;   // vote-share chart "1回目"/"2回目" (SpeedButton1 / SpeedButton9)
  int srf_horse = 1;       // trio first horse "1".."18" (SRFbtn1..SRFbtn18)
  std::array<bool, 19> srf_enabled{};  // [1..18]: trio buttons enabled
  SortKey sort = SortKey::None;
};

struct RaceModel {
  std::map<std::string, std::string, std::less<>> labels;
  std::map<std::string, Color, std::less<>> label_colors;
  std::map<std::string, std::vector<std::string>, std::less<>> families;
  std::map<std::string, std::vector<std::optional<Color>>, std::less<>> family_colors;
  std::map<std::string, Grid, std::less<>> grids;
  std::map<std::string, std::vector<std::string>, std::less<>> lists;
  std::map<std::string, ChartSeries, std::less<>> charts;
  ButtonStates buttons;
  bool pages_visible = false;  // the analysis pages are shown once a race was selected
  // The slot whose trio simulation the result table StringGrid15 holds (-1: none yet). A race
  // of fewer than five runners leaves the previous race's result on screen; a bet file is only
  // written from a result of the selected race.
  int trio_result_slot = -1;

  // The label of that name (created empty when missing).
  std::string& Label(std::string_view name);
  // The family of that name with exactly `size` entries (created or resized, new ones empty).
  std::vector<std::string>& Family(std::string_view name, size_t size);
  // The colours of a family, `size` entries (new ones without colour).
  std::vector<std::optional<Color>>& FamilyColors(std::string_view name, size_t size);
  // The grid of that name (created empty when missing).
  Grid& GridNamed(std::string_view name);
  std::vector<std::string>& List(std::string_view name);
  ChartSeries& Chart(std::string_view name);

  // Read access; an empty text / grid when missing.
  std::string_view LabelText(std::string_view name) const;
  const Grid* FindGrid(std::string_view name) const;
  // Cell text; empty when the grid, row or column is missing.
  std::string_view Cell(std::string_view grid, size_t row, size_t col) const;
};

// Sets a grid to rows x cols: existing cells kept where they fit, new ones empty.
void ResizeGrid(Grid& grid, size_t rows, size_t cols);

}  // namespace torvane
