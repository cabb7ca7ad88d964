// Numbers shared by the resource script and the code.
#pragma once

// The first icon of the program is the one the shell shows for the file.
#define NICOLET_ICON_RESOURCE 1
