#pragma once
// The picture classes' registrations with the picture holder, made once at
// start-up before the first window, in the order that decides which class reads
// each extension (the last registration of an extension wins).

void RegisterPictureClasses();
