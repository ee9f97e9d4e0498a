// A dlclose that unloads nothing, for the sanitizer run only.
//
// Mesa keeps allocations of its driver, swrast_dri.so, past exit; LeakSanitizer reports them at
// exit, after the GL library has closed the driver, so their stacks end in an unloaded library
// and cannot be told from ours. With the driver kept loaded the stacks symbolize, and one
// suppression (lsan.supp) names the driver alone.
extern "C" int dlclose(void*) {
    return 0;
}
