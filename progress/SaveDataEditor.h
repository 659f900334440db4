#pragma once
// Developer commands over the save file; nothing in the game calls them.
#include "progress/SaveLoadManager.h"

class SaveDataEditor {
 public:
  static void LoadGameData() { SaveLoadManager::LoadGame(); }
  static void SaveGameData() { SaveLoadManager::SaveGame(); }
  static void DeleteGameData() { SaveLoadManager::ResetSavedGame(); }
};
