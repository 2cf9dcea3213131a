/* Export macro of libpagebridge.so: everything else in the library is hidden. */
#ifndef DW_PAGEBRIDGE_EXPORT_H
#define DW_PAGEBRIDGE_EXPORT_H

#if defined(PAGEBRIDGE_BUILDING_SHARED)
#define PAGEBRIDGE_EXPORT __attribute__((visibility("default")))
#else
#define PAGEBRIDGE_EXPORT
#endif

#endif /* DW_PAGEBRIDGE_EXPORT_H */
