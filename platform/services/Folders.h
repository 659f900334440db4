#pragma once
// Where the game's shipped files and its caches live. One lookup serves every reader, so an
// installed game, a build tree and a folder given by PAINTBALL_ASSETS all behave alike.
#include <string>

namespace pb {

/// The folder holding the game's data files (arenas/, Resources/), without a trailing separator:
///  1. $PAINTBALL_ASSETS when it is set and not empty;
///  2. ../share/paintball-arena from the running executable's folder (an installed game);
///  3. the assets of the build tree the executable sits in: the nearest folder at or above the
///     executable's (a few levels at most) holding CMakeCache.txt and assets/.
/// When none is found, the installed folder is named, so the error that follows says where the
/// game looked.
std::string assets_dir();

/// Whether assets_dir() is a build tree's (case 3 above).
bool assets_in_build_tree();

/// The folder for files the game can make again (navigation meshes, baked glyphs): the build
/// tree's cache/ when the assets are the build tree's, so a developer's runs keep their caches
/// beside the build; else $XDG_CACHE_HOME/paintball-arena (an absolute path only), else
/// ~/.cache/paintball-arena. Empty when none of these is known (no HOME): nothing is cached then.
/// The folder may not exist yet; writers make it (FileSystem::write_atomic does).
std::string cache_dir();

}  // namespace pb
