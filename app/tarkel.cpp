#include "app/TarkelMain.h"

int main(int argc, char** argv)
{
   return Varnex::TarkelMain(argc, argv);
}
