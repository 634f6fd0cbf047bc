#pragma once
// The windows the editing commands open, as the program's wiring gives them.

class CommandProgressDoor;
class TAddCanvasForm;
class TConvertForm;
class TCropForm;
class TGistogrammForm;
class TImgListForm;
class TMaskForm;
class TMeanForm;
class TMessageForm;
class TPaintForm;
class TPreparationForm;
class TRedEyeForm;
class TResizeForm;
class TSectionForm;
class TTextForm;

// The windows the editing commands open and the viewer that follows their
// work. The program gives them all; a test gives those its commands open.
struct EditingWindows {
    TMessageForm* message = nullptr;
    TAddCanvasForm* addCanvas = nullptr;
    TConvertForm* convert = nullptr;
    TPreparationForm* preparation = nullptr;
    TGistogrammForm* histogram = nullptr;
    TResizeForm* resize = nullptr;
    TCropForm* crop = nullptr;
    TRedEyeForm* redEye = nullptr;
    TSectionForm* section = nullptr;
    TPaintForm* paint = nullptr;
    TTextForm* text = nullptr;
    TMaskForm* mask = nullptr;
    TMeanForm* mean = nullptr;
    TImgListForm* imageList = nullptr;
    CommandProgressDoor* viewer = nullptr;
};
