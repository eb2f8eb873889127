#pragma once
// Every statement the station issues, in the shape the station has always used. Values the
// operator types travel as `?` parameters (in the order given) instead of being pasted between
// quotes, so a quote or a semicolon in a profile name is just part of the name.

#include <string_view>

// Start-up and the parameter reload: key, value.
inline constexpr std::string_view kSelectParameters = "select v.kods, v.var_str from variables v";

// The settings grid: every column of every parameter row, in grid order.
inline constexpr std::string_view kSelectParameterRows =
    "select * from variables v order by v.variableid";

// The profile grid: id, name, length.
inline constexpr std::string_view kSelectProfileRows =
    "select g.goodsid, g.name, g.displacement from goods g";

// The operator's profile list: name, length.
inline constexpr std::string_view kSelectProfiles = "select g.name, g.displacement from goods g";

// Parameters: new value, key (as the grid shows it).
inline constexpr std::string_view kUpdateParameter =
    "update variables v set v.var_str = ? where v.kods = ?";

// Parameters: name, length (with a decimal point).
inline constexpr std::string_view kInsertProfile =
    "INSERT INTO GOODS (NAME, DISPLACEMENT) VALUES (?,?);";

// Parameters: name, length, id.
inline constexpr std::string_view kUpdateProfile =
    "update goods g set g.name = ?, g.displacement = ? where g.goodsid = ?;";

// Parameters: name, id. A profile renamed with its length left as shown keeps its stored length.
inline constexpr std::string_view kRenameProfile =
    "update goods g set g.name = ? where g.goodsid = ?;";

// Parameter: id.
inline constexpr std::string_view kDeleteProfile = "delete from goods g where g.goodsid = ?;";
