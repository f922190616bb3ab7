#version 450 core
// A glyph: its texture coordinates, placed and scaled by the atlas box uniforms, are atlas
// pixels; the atlas holds the glyph's coverage, tinted by the text's colour.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uFontAtlas;
uniform int uTextured;
uniform float uImageSize;
uniform vec2 uAtlasPosition;
uniform vec2 uAtlasSize;
uniform vec3 uColor;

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
    vec2 atlas = (uAtlasPosition + vTexCoords * uAtlasSize) / max(uImageSize, 1.0);
    float coverage = uTextured == 1 ? texture(uFontAtlas, atlas).a : 1.0;
    if (coverage <= 0.0) discard;
    MarkTile();
    FragColor = vec4(uColor, coverage);
}
