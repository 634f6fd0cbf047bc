#pragma once
// The windows the editing commands open, as the program's wiring gives them.

#include <stdexcept>
#include <string>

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

// The window a command opens, checked as the command starts: a command whose
// window the wiring did not give (a test or a benchmark that made only the
// windows its own commands open) refuses with an error naming the window,
// instead of reaching through a null pointer.
template <class Window>
Window& Required(Window* window)
{
    if (!window)
        throw std::logic_error(std::string("The command's window ") + Window::staticMetaObject.className()
                               + " was not given to the editing commands.");
    return *window;
}
