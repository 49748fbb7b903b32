// Entry points for the run-time loading tests.
extern "C" int TestAnswer() { return 42; }
extern "C" int ordinal_7() { return 7; }
