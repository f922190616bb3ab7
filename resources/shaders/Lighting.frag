#version 450 core
layout(location = 0) out vec4 FragColor;

in vec3 vWorldPosition;
in vec3 vNormal;

uniform vec3 uLightPosition;
uniform vec3 uColor;

void main()
{
    vec3 toLight = normalize(uLightPosition - vWorldPosition);
    float lambert = max(dot(normalize(vNormal), toLight), 0.0);
    FragColor = vec4(uColor * (0.2 + 0.8 * lambert), 1.0);
}
