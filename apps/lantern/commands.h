#pragma once
#include "cli.h"

namespace lantern::cli {
// Each subcommand file registers itself:
//   static const bool registered = register_command(&my_command, 20);
// `order` sorts the usage listing.
bool register_command(const Command* c, int order);
}  // namespace lantern::cli
