// This project's stand-in for the copy of one open file onto another (copyfile.h): the content, the
// extended attributes, which here also keep the Finder information, the lock and a creation date that
// Linux cannot set (FoundationStandIn.h), and the mode and modification date.
#pragma once

#include <cstdint>

typedef struct _copyfile_state* copyfile_state_t;
typedef std::uint32_t copyfile_flags_t;

constexpr copyfile_flags_t COPYFILE_ACL = 1u << 0;
constexpr copyfile_flags_t COPYFILE_STAT = 1u << 1;
constexpr copyfile_flags_t COPYFILE_XATTR = 1u << 2;
constexpr copyfile_flags_t COPYFILE_DATA = 1u << 3;
constexpr copyfile_flags_t COPYFILE_SECURITY = COPYFILE_STAT | COPYFILE_ACL;
constexpr copyfile_flags_t COPYFILE_METADATA = COPYFILE_SECURITY | COPYFILE_XATTR;
constexpr copyfile_flags_t COPYFILE_ALL = COPYFILE_METADATA | COPYFILE_DATA;

// Copies what flags name from the file open at from onto the one open at to (opened for writing).
// The state is not kept: pass null. 0, or -1 with errno set; ENOTSUP for content that is no plain
// file's. The attributes are copied only after the content, and the mode and date last.
int fcopyfile(int from, int to, copyfile_state_t state, copyfile_flags_t flags);
