#version 450 core
// Particles over the lit scene: they add nothing to the bloom.
layout(location = 0) out vec4 FragColor;
layout(location = 1) out vec4 BrightColor;

in vec2 vTexCoords;
in float vOpacity;

layout(binding = 0) uniform sampler2D uDiffuse;
uniform int uTexturedDiffuse;

void main()
{
    vec4 colour = uTexturedDiffuse == 1 ? texture(uDiffuse, vTexCoords) : vec4(1.0);
    colour.a *= vOpacity;
    if (colour.a <= 0.0) discard;
    FragColor = colour;
    BrightColor = vec4(0.0, 0.0, 0.0, colour.a);
}
