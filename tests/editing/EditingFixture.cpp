// The viewer suite's fixture: a started main window with a folder of made images.
#include "../viewer/ViewerFixture.cpp"
