#version 450 core
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uDiffuse;
uniform int uTexturedDiffuse;

// The tile count across the frame, then one entry per 16 x 16 tile, row by row from the
// bottom: the tiles this pass draws into are marked, and the interface is laid over the
// frame only there.
layout(std430, binding = 0) buffer InterfaceTiles
{
    int columns;
    int tiles[];
};

void MarkTile()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    int tile = (pixel.y / 16) * columns + pixel.x / 16;
    if (tile < tiles.length()) tiles[tile] = 1;
}

void main()
{
    MarkTile();
    FragColor = uTexturedDiffuse == 1 ? texture(uDiffuse, vTexCoords) : vec4(1.0);
}
