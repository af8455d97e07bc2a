// The target that compiles a kind's precompiled header, which the project's targets of that
// kind reuse (QorBuildSpeed.cmake).
int main()
{
    return 0;
}
