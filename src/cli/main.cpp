// qorvane-cli: batch work on a grade database.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::puts("用法: qorvane-cli <命令> ...");
    return 0;
}
