#pragma once
// Picture files loaded as they are shown: a photo stands as its camera meant
// it, whatever the rows of its file hold.

#include <QString>

class TPicture;

// Loads the file into the holder as LoadFromFile does, then gives a JPEG
// photo (by its content) the orientation ReadExifOrientation finds. The file
// is only read. Raises what LoadFromFile raises.
void LoadShownPicture(TPicture& picture, const QString& fileName);
