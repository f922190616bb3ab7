#version 450 core
// The lit image with its bloom, tone-mapped by exposure and gamma-corrected.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uImage;
layout(binding = 1) uniform sampler2D uBlur;
uniform float uExposure;
uniform float uGamma;

void main()
{
    vec3 hdr = textureLod(uImage, vTexCoords, 0.0).rgb + textureLod(uBlur, vTexCoords, 0.0).rgb;
    vec3 mapped = vec3(1.0) - exp(-hdr * uExposure);
    FragColor = vec4(pow(mapped, vec3(1.0 / uGamma)), 1.0);
}
