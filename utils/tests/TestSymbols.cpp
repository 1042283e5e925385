// A small library for the library-loading tests.
extern "C" int quorvisTestAnswer()
{
    return 42;
}
