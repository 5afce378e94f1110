// Files and directories.
#pragma once

// Makes path the current directory; a failure is always reported.
void setdirectory(const char *path);
