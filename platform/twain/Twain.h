#pragma once
// The records and constants of the scanning protocol (version 1.x) that the
// application, the source manager and the sources exchange. The records use the
// protocol's 2-byte packing; a handle or memory reference takes 64 bits.

#include <cstddef>
#include <cstdint>

namespace twain {

using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;
using TW_HANDLE = void*;
using TW_MEMREF = void*;

inline constexpr TW_BOOL TwTrue = 0xFFFF;  // how this side sends a true TW_BOOL
inline constexpr int TwStr32Size = 34;
inline constexpr int TwStr255Size = 256;

#pragma pack(push, 2)

struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

struct TW_FRAME {
    TW_FIX32 Left, Top, Right, Bottom;
};

struct TW_VERSION {
    TW_UINT16 MajorNum, MinorNum, Language, Country;
    char Info[TwStr32Size];
};

struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor, ProtocolMinor;
    TW_UINT32 SupportedGroups;
    char Manufacturer[TwStr32Size];
    char ProductFamily[TwStr32Size];
    char ProductName[TwStr32Size];
};

struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};

struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue, MaxValue, StepSize, DefaultValue, CurrentValue;
};

// Item lists follow these two headers in the same block.
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems, CurrentIndex, DefaultIndex;
};

struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
};

struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};

struct TW_IMAGELAYOUT {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber, PageNumber, FrameNumber;
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution, YResolution;
    TW_INT32 ImageWidth, ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize, MaxBufSize, Preferred;
};

struct TW_MEMORY {
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};

struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    TW_UINT32 BytesPerRow, Columns, Rows, XOffset, YOffset, BytesWritten;
    TW_MEMORY Memory;
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 Reserved;
};

struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};

// The words a source has for its last failure: a block of Size bytes of
// UTF-8 text with its terminating zero, freed by the application.
struct TW_STATUSUTF8 {
    TW_STATUS Status;
    TW_UINT32 Size;
    TW_HANDLE UTF8string;
};

struct TW_CUSTOMDSDATA {
    TW_UINT32 InfoLength;
    TW_HANDLE hData;
};

#pragma pack(pop)

static_assert(sizeof(TW_FIX32) == 4);
static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(sizeof(TW_ONEVALUE) == 6);
static_assert(sizeof(TW_RANGE) == 22);
static_assert(sizeof(TW_ENUMERATION) == 14);
static_assert(sizeof(TW_ARRAY) == 6);
static_assert(sizeof(TW_IMAGELAYOUT) == 28);
static_assert(sizeof(TW_IMAGEINFO) == 42);
static_assert(sizeof(TW_SETUPMEMXFER) == 12);
static_assert(sizeof(TW_MEMORY) == 16);
static_assert(sizeof(TW_IMAGEMEMXFER) == 42);
static_assert(sizeof(TW_CAPABILITY) == 12);
static_assert(sizeof(TW_PENDINGXFERS) == 6);
static_assert(sizeof(TW_STATUS) == 4);

// Data groups.
inline constexpr TW_UINT32 DG_CONTROL = 0x0001;
inline constexpr TW_UINT32 DG_IMAGE = 0x0002;

// Data argument types.
enum : TW_UINT16 {
    DAT_NULL = 0,
    DAT_CAPABILITY,
    DAT_EVENT,
    DAT_IDENTITY,
    DAT_PARENT,
    DAT_PENDINGXFERS,
    DAT_SETUPMEMXFER,
    DAT_STATUS,
    DAT_USERINTERFACE,
    DAT_CUSTOMDSDATA,
    DAT_IMAGEINFO,
    DAT_IMAGELAYOUT,
    DAT_IMAGEMEMXFER,
    DAT_IMAGENATIVEXFER,
    DAT_STATUSUTF8,
};

// Messages.
enum : TW_UINT16 {
    MSG_NULL = 0,
    MSG_GET,
    MSG_SET,
    MSG_RESET,
    MSG_GETFIRST,
    MSG_GETNEXT,
    MSG_OPENDSM,
    MSG_CLOSEDSM,
    MSG_OPENDS,
    MSG_CLOSEDS,
    MSG_DISABLEDS,
    MSG_ENABLEDS,
    MSG_ENABLEDSUIONLY,
    MSG_PROCESSEVENT,
    MSG_ENDXFER,
    MSG_XFERREADY,
    MSG_CLOSEDSREQ,
    MSG_CLOSEDSOK,
};

// Return codes.
enum : TW_UINT16 {
    TWRC_SUCCESS = 0,
    TWRC_FAILURE,
    TWRC_CHECKSTATUS,
    TWRC_CANCEL,
    TWRC_DSEVENT,
    TWRC_NOTDSEVENT,
    TWRC_XFERDONE,
    TWRC_ENDOFLIST,
};

// Condition codes.
enum : TW_UINT16 {
    TWCC_SUCCESS = 0,
    TWCC_BUMMER = 1,
    TWCC_LOWMEMORY = 2,
    TWCC_NODS = 3,
    TWCC_MAXCONNECTIONS = 4,
    TWCC_OPERATIONERROR = 5,
    TWCC_BADCAP = 6,
    TWCC_BADPROTOCOL = 9,
    TWCC_BADVALUE = 10,
    TWCC_SEQERROR = 11,
    TWCC_BADDEST = 12,
    TWCC_CAPUNSUPPORTED = 13,
    TWCC_CAPBADOPERATION = 14,
    TWCC_CAPSEQERROR = 15,
    TWCC_DENIED = 16,
    TWCC_FILEEXISTS = 17,
    TWCC_FILENOTFOUND = 18,
    TWCC_NOTEMPTY = 19,
    TWCC_PAPERJAM = 20,
    TWCC_PAPERDOUBLEFEED = 21,
};

// Container types.
enum : TW_UINT16 {
    TWON_ARRAY = 3,
    TWON_ENUMERATION,
    TWON_ONEVALUE,
    TWON_RANGE,
    TWON_DONTCARE16 = 0xFFFF,
};
inline constexpr TW_UINT32 TWON_DONTCARE32 = 0xFFFFFFFF;

// Item types.
enum : TW_UINT16 {
    TWTY_INT8 = 0,
    TWTY_INT16,
    TWTY_INT32,
    TWTY_UINT8,
    TWTY_UINT16,
    TWTY_UINT32,
    TWTY_BOOL,
    TWTY_FIX32,
    TWTY_FRAME,
    TWTY_STR32,
    TWTY_STR64,
    TWTY_STR128,
    TWTY_STR255,
};

// Memory flags of TW_MEMORY.
inline constexpr TW_UINT32 TWMF_APPOWNS = 0x01;
inline constexpr TW_UINT32 TWMF_POINTER = 0x08;
inline constexpr TW_UINT32 TWMF_HANDLE = 0x10;

// Capability values.
inline constexpr TW_UINT16 TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2, TWPT_PALETTE = 3;
inline constexpr TW_UINT16 TWSX_NATIVE = 0, TWSX_FILE = 1, TWSX_MEMORY = 2;
inline constexpr TW_UINT16 TWUN_INCHES = 0;
inline constexpr TW_UINT16 TWPF_CHOCOLATE = 0, TWPF_VANILLA = 1;
inline constexpr TW_UINT16 TWCP_NONE = 0;
inline constexpr TW_UINT16 TWPC_CHUNKY = 0, TWPC_PLANAR = 1;
inline constexpr TW_INT16 TWLG_USERLOCALE = -1;
inline constexpr TW_UINT16 TWCY_USA = 1;

// Capabilities.
enum : TW_UINT16 {
    ICAP_COMPRESSION = 0x0100,
    ICAP_PIXELTYPE = 0x0101,
    ICAP_UNITS = 0x0102,
    ICAP_XFERMECH = 0x0103,
    CAP_CAPTION = 0x1001,
    CAP_FEEDERENABLED = 0x1002,
    CAP_FEEDERLOADED = 0x1003,
    CAP_AUTOFEED = 0x1007,
    CAP_INDICATORS = 0x100B,
    CAP_PAPERDETECTABLE = 0x100D,
    CAP_DUPLEX = 0x1012,
    CAP_DUPLEXENABLED = 0x1013,
    ICAP_AUTOBRIGHT = 0x1100,
    ICAP_BRIGHTNESS = 0x1101,
    ICAP_CONTRAST = 0x1103,
    ICAP_FILTER = 0x1106,
    ICAP_GAMMA = 0x1108,
    ICAP_HIGHLIGHT = 0x110A,
    ICAP_ORIENTATION = 0x1110,
    ICAP_PHYSICALWIDTH = 0x1111,
    ICAP_PHYSICALHEIGHT = 0x1112,
    ICAP_SHADOW = 0x1113,
    ICAP_XRESOLUTION = 0x1118,
    ICAP_YRESOLUTION = 0x1119,
    ICAP_PIXELFLAVOR = 0x111F,
    ICAP_PLANARCHUNKY = 0x1120,
    ICAP_ROTATION = 0x1121,
    ICAP_SUPPORTEDSIZES = 0x1122,
    ICAP_THRESHOLD = 0x1123,
    ICAP_XSCALING = 0x1124,
    ICAP_YSCALING = 0x1125,
    ICAP_BITDEPTH = 0x112B,
    ICAP_UNDEFINEDIMAGESIZE = 0x112D,
    ICAP_AUTODISCARDBLANKPAGES = 0x1134,
    ICAP_AUTOMATICBORDERDETECTION = 0x1150,
    ICAP_AUTOMATICDESKEW = 0x1151,
    ICAP_AUTOMATICROTATE = 0x1152,
};

// The size of one item of a container's item type (0 for an unknown type).
int ItemSize(TW_UINT16 itemType);

// A double as TW_FIX32, rounded half away from zero; a value beyond the
// 32-bit range gives 0.
TW_FIX32 ToFix32(double value);
double FromFix32(TW_FIX32 value);
// The same as the 32 bits of a container's item (a ONEVALUE's Item), and back.
TW_UINT32 Fix32Bits(double value);
double Fix32Value(TW_UINT32 bits);

// The single entry point of the source manager.
using DSMENTRYPROC
    = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

}  // namespace twain
