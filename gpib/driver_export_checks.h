// Included at the end of a driver library of ours, once it has defined the
// eleven names: they keep the exact types the program casts its look-ups to,
// so a change on either side fails the build rather than a call.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gpib/gpib_entry_types.h"

static_assert(std::is_same_v<decltype(user_ibsta), std::int32_t>);
static_assert(std::is_same_v<decltype(user_iberr), std::int32_t>);
static_assert(std::is_same_v<decltype(user_ibcnt), std::int32_t>);
static_assert(std::is_same_v<decltype(&ibclr), gpib::IbclrEntry>);
static_assert(std::is_same_v<decltype(&ibdev), gpib::IbdevEntry>);
static_assert(std::is_same_v<decltype(&ibonl), gpib::IbonlEntry>);
static_assert(std::is_same_v<decltype(&ibrd), gpib::IbrdEntry>);
static_assert(std::is_same_v<decltype(&ibrsp), gpib::IbrspEntry>);
static_assert(std::is_same_v<decltype(&ibtrg), gpib::IbtrgEntry>);
static_assert(std::is_same_v<decltype(&ibwait), gpib::IbwaitEntry>);
static_assert(std::is_same_v<decltype(&ibwrt), gpib::IbwrtEntry>);
