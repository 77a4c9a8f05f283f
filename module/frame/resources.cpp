// The library's resources as data that a host reads from the file without loading it (see
// platform/module_resources.h): the version block, the string table and the icons' sizes, one
// "key=value" line each, in UTF-8.
namespace {

__attribute__((section(".comrt_rsrc"), used)) const char module_resources[] =
    "version.FixedFileVersion=1.4.188.39\n"
    "version.FixedProductVersion=1.4.0.188\n"
    "version.FileFlagsMask=0x3F\n"
    "version.FileFlags=0x0\n"
    "version.FileOS=0x4\n"
    "version.FileType=0x2\n"
    "version.FileSubtype=0x0\n"
    "version.Language=1033\n"
    "version.CodePage=1200\n"
    "version.CompanyName=Korvanta\n"
    "version.FileVersion=1.04.0188\n"
    "version.InternalName=XDLKVS_H9ed40201\n"
    "version.LegalCopyright=Copyright (C) Korvanta\n"
    "version.OriginalFilename=XDLKVS_H9ed40201.dll\n"
    "version.ProductName=Calvex / QRV 410 / V1.1\n"
    "version.ProductVersion=1.4.188.39\n"
    "version.OLESelfRegister=\n"
    "string.1000=KORVANTA\n"
    "icon.100=32x32x24\n"
    "icon.101=48x48x24\n";

}  // namespace
