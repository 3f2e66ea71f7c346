// Anchors the platform libraries so each has at least one object.
namespace vd::platform { int platformLayerVersion() { return 1; } }
