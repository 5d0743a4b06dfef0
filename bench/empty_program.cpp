// The start-up baseline: a C++ program that does nothing but what every C++ program does (its
// runtime loaded, its arguments taken as strings).

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    return args.empty() ? 1 : 0;
}
