// The build's stamp: what a finished build was made from (the sources, the builder and the
// output folder) and every file it wrote into the tree, kept in the cache folder. A later
// build from the same sources into a tree that still holds those files as they were written
// has nothing to do. Files others put in the tree (the 3D driver, a game's saves) are no part
// of it.
#pragma once

#include <filesystem>
#include <set>
#include <string>

// The cache folder of a build into out when none is given: qvdata-cache beside it.
std::filesystem::path QVDATA_DefaultCache(const std::filesystem::path &out);

// The key of a build: the source tree's file names and bytes, the builder programs' sizes and
// times, and the output folder.
std::string QVDATA_BuildKey(const std::filesystem::path &source, const std::filesystem::path &out);

// The files of the tree as they stand (names, sizes, modification times); false when the
// tree cannot be read.
bool QVDATA_TreeFiles(const std::filesystem::path &out, std::set<std::string> &files);

// True when the cache's stamp for out holds key and every file the stamped build wrote is
// in the tree as that build left it (the same size and modification time).
bool QVDATA_StampMatches(const std::filesystem::path &cache, const std::filesystem::path &out,
                         const std::string &key);

// Records a finished build: its key and the files it wrote (those not in the tree as it stood
// before, given by QVDATA_TreeFiles). False (and a message) when the stamp cannot be written.
bool QVDATA_WriteStamp(const std::filesystem::path &cache, const std::filesystem::path &out,
                       const std::string &key, const std::set<std::string> &before);
