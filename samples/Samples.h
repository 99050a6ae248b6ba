// The sample set: small archives of every kind, made by our own writers, so a
// newcomer can watch the tool at work without any game files at hand.
#pragma once

#include <string>

// Each writes one archive into the folder.
void MakeSamplePictures(const std::string& folder);  // PICTURES.LBX
void MakeSampleTables(const std::string& folder);    // TABLES.LBX
void MakeSampleSounds(const std::string& folder);    // SOUND.LBX
void MakeSampleTerrain(const std::string& folder);   // TERRAIN.LBX
void MakeSampleMusic(const std::string& folder);     // MUSIC.LBX
