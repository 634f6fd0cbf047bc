#pragma once
// Start-up registrations of the Imaging library, called once in the fixed order.

// Step 1: the format objects in the library's registry, in detection order.
void RegisterImagingUnits();
// Step 2: the Imaging picture classes with the platform's picture holder.
void RegisterImagingComponents();
