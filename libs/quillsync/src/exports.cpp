// The four exports of libquillsync.so.
#include "dw/quillsync/quillsync.h"

#include <atomic>
#include <exception>

#include "dw/automation/registry.h"
#include "dw/quillsync/updater.h"

namespace {
// Objects of the library that are alive. The library serves no classes, so nothing ever
// counts here and the library may always be unloaded.
std::atomic<int> liveObjects{0};
} // namespace

extern "C" int32_t UpdateAgenda(const char* psiWinFolder, const char* agendaPath,
                                const char* recordPath) {
    // Nothing may escape to the caller, who only ever sees 1.
    try {
        dw::automation::ClassRegistry classes;
        return dw::quillsync::updateAgenda(psiWinFolder, agendaPath, recordPath, classes,
                                           dw::quillsync::diagnostic);
    } catch (...) {
        return 1;
    }
}

extern "C" QsResult DllGetClassObject(const QsGuid* rclsid, const QsGuid* riid, void** ppv) {
    static_cast<void>(rclsid);
    static_cast<void>(riid);
    if (ppv != nullptr) {
        *ppv = nullptr;
    }
    return QS_CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" QsResult DllCanUnloadNow(void) {
    return liveObjects.load() == 0 ? 0 : QS_S_FALSE;
}

extern "C" QsResult DllRegisterServer(void) {
    return 0;
}
