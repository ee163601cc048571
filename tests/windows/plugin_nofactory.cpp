// A library without the plug-in factory.
extern "C" int nelvo_not_a_plugin() { return 1; }
