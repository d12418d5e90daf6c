#pragma once
// The display settings of a spool that commands change: which members are open, the title
// lines, the zoom, the name font and the scale modes and width limits of tables and graphs.
#include <map>
#include <string>
#include <vector>

class SpoolViewObject;

inline constexpr int kTitleLineLimit = 100;

// Member kinds of the settings: 0 every kind, 4 graphs (directed-graph views too), 5 tables,
// 6 text.
inline constexpr int kSpoolKindAll = 0;
inline constexpr int kSpoolKindGraph = 4;
inline constexpr int kSpoolKindTable = 5;
inline constexpr int kSpoolKindText = 6;

// Opens or closes the members of a kind, child spools' members included; kind 0 also opens or
// closes the child spools themselves.
void SetOpenByType(SpoolViewObject& spool, bool open, int kind);
// HIDE and SHOW: the options "graphs", "tables", "text" (case ignored) choose the kinds; no
// options: every member; options naming none of them: nothing.
void ProcHideShow(SpoolViewObject& spool, const std::vector<std::string>& optionWords, bool show);

// A backslash followed by n starts a new title line; at most 100 lines.
void SetSpoolTitles(SpoolViewObject& spool, const std::string& text);
std::string SpoolTitlesText(const SpoolViewObject& spool);

// SETZOOM: 25, 50, 75, 100, 125, 150 or 200 (error 2024); only a root spool stores its zoom.
bool ProcSetZoom(SpoolViewObject& spool, const std::string& argument);
// SETFONT: the font options of table commands, starting from Arial 9 points, become the name
// font (error 1507 without options).
bool ProcSetSpoolFont(SpoolViewObject& spool, const std::string& argument);

// Scale modes and width limits in tenths of an inch; limits outside (5, 200] are ignored.
void SetSpoolScaleMode(SpoolViewObject& spool, int kind, int mode);
void SetSpoolWidthLimit(SpoolViewObject& spool, int kind, double tenths, bool recurse);
void SetSpoolGraphFixedWidth(SpoolViewObject& spool, double tenths);
// TABLEMODE with TYPE=VARIABLE or VARIABLELIMIT (error 1590), GRAPHMODE with TYPE=FIXED,
// VARIABLELIMIT or VARIABLE (error 1589); a width in inches above 0.5 and below 20 (error 1568).
bool ProcTableMode(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
                   const std::vector<std::string>& words);
bool ProcGraphMode(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
                   const std::vector<std::string>& words);

// Member widths in inches (-1: the native width) become the member's scale for its kind's mode;
// a member whose native width has not been measured yet keeps its scale. Widths of kinds whose
// mode is FIXED are refused (error 1593), widths over the limit in VARIABLELIMIT mode too (1594).
bool SetObjectWidth(SpoolViewObject& spool, int index, int kind, double inches);
bool SetObjectWidths(SpoolViewObject& spool, int kind, double inches, bool check);
// WIDTH: option OBJ (one member) and TYPE "TABLE", "GRAPH", "TEXT" (error 1559); the width in
// inches from 1 to 30 (error 1563), none for the native width.
bool ProcWidth(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
               const std::vector<std::string>& words);
