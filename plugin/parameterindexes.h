#pragma once

// The two index spaces of the parameters, as distinct types so that one is never passed
// where the other is wanted; potof and controlof (parameters.h) map between them through
// the parameter table.

// Pot indexes: the order of the values in a program, in the saved state and in preset text.
enum class potindex : int { notapot = -1, potfreq, potthreshold, potattack, potrelease, potlowpass, potdry, potwet };
using enum potindex;
inline constexpr int potcount = (int) potwet + 1;

// Control indexes: a row of the parameter table, 0 and up, which is the host's and the
// editor's order. It is not the pot index: the monitor switch sits among the pots and has
// none. The editor also keeps its pointer targets that are not controls as negative codes
// of this type.
enum class controlindex : int {};
// What controlofid gives an ID that is none of ours.
inline constexpr controlindex notacontrol { -1 };
