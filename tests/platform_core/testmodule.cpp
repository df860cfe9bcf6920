// A module that the loader tests load by its Windows-style name.
extern "C" int rztest_answer() {
    return 42;
}
